// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// The four parts of the version compiled into the program, e.g. "1.0.0.0".
std::string VersionNumber();
