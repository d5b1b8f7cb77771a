// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exif/TImageFile.h"

#include <string>

// A Sigma X3F photo keeps no EXIF data of its own kind: its camera and shooting time are
// texts in a property list. The file starts with "FOVb"; its last four bytes give the position
// of a directory ("SECd": version, count, then per section its position, length and type) in
// which the "PROP" section lists (name, value) pairs of UTF-16 texts: "CAMMANUF" the maker,
// "CAMMODEL" the model, "TIME" the camera's clock as seconds since 1970, written as if its
// wall-clock time were UTC. All numbers are little-endian.
struct TX3fProperties {
    std::string Make;
    std::string Model;
    std::string DateTimeOriginal; // "YYYY:MM:DD HH:MM:SS", the camera's wall-clock time
};

// Reads the properties of the open file; false when it has no readable property section
// (fields read up to then kept). Every position and count is checked against the file and
// its section before it is read.
bool ReadX3fProperties(TImageFile &file, TX3fProperties &properties);
