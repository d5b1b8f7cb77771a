// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/Version.h"

#include "BuildVersion.h"

#include <string>

// Joins the four numeric version macros with dots, so each must be something std::to_string
// accepts.
std::string VersionNumber()
{
    return std::to_string(QUILLMARK_VERSION_MAJOR) + "." + std::to_string(QUILLMARK_VERSION_MINOR) + "."
           + std::to_string(QUILLMARK_VERSION_PATCH) + "." + std::to_string(QUILLMARK_VERSION_TWEAK);
}
