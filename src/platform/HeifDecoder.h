// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TDecodedImage.h"

#include <string>

// Decodes the primary picture of a HEIF or AVIF file through libheif into 8-bit RGB, turned
// as its transformations say. A file that cannot be decoded gives false and libheif's message
// in error. The codecs decode at full size only; with a target size above 0 the picture is
// then scaled down to the smallest size not smaller than the target in either direction, so
// that the preview holds no more pixels than it shows. Width and Height give the full size.
bool DecodeHeifFile(const std::string &path, TDecodedImage &image, std::string &error, int targetWidth = 0,
                    int targetHeight = 0);
