// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFailure.h"

#include <QString>

// Why a file failed, in the window's words: Chinese for the reasons the core decides, the
// system's own text for an error it reported.
QString FailureText(const TFailure &failure);
