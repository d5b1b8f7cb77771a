// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exif/TExif.h"

#include <string>
#include <utility>
#include <vector>

// Writes bytes into a fresh temporary file, reads it with exif.ReadFromFile and removes it.
bool ReadExifFromBytes(TExif &exif, const std::string &bytes);

// Every result field of exif (all but ImageFile) with its name, in declaration order, numbers
// in decimal: a whole state to compare or print.
std::vector<std::pair<std::string, std::string>> ExifFields(const TExif &exif);
