// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <string>

// Paths go to the core as the file system's bytes, and come back for display the same way.
std::string LocalPath(const QString &path);
QString DisplayPath(const std::string &path);
