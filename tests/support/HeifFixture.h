// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// A HEIF file of a colour gradient, width x height, written by libheif itself: HEVC-coded, or
// AV1 (an AVIF) where libheif has no HEVC encoder; with exifTiff, an "Exif" item holding that
// TIFF data, as libheif lays it out. Empty when libheif has no encoder at all.
std::string EncodeHeif(int width, int height, const std::string &exifTiff = {});
