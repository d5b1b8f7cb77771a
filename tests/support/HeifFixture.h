// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// A HEIF file of a colour gradient, width x height (red growing to the right, green
// downwards, blue 128), written by libheif itself in 4:2:0 as phones write it: HEVC-coded, or
// AV1 (an AVIF) where libheif has no HEVC encoder; with exifTiff, an "Exif" item holding that
// TIFF data, as libheif lays it out; with thumbnailSize, a thumbnail that fits a square of that
// side, of the gradient mirrored (red growing to the left) so that a test tells it from the
// photo; with encoderChroma, the encoder's own choice of planes instead of 4:2:0 (libheif's
// HEVC encoder then codes the RGB planes as they are); with bt709VideoRange, an HEVC stream that
// says it is coded with BT.709's matrix in video range (luma 16-235), which decoders then
// convert it by. Empty when libheif has no encoder at all.
std::string EncodeHeif(int width, int height, const std::string &exifTiff = {}, int thumbnailSize = 0,
                       bool encoderChroma = false, bool bt709VideoRange = false);
