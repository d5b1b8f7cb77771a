// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Whether two paths name regular files of the same size holding the same bytes: a photo
// copied once already. The sizes come first, so that files of different sizes cost two looks;
// then both are read side by side up to the first difference. Links are not followed. False
// when either file cannot be read.
bool SameFileContents(const std::string &path, const std::string &otherPath);
