// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TDecodedImage.h"

#include <string>

// Decodes the primary picture of a HEIF or AVIF file through libheif into 8-bit RGB, turned
// as its transformations say. A file that cannot be decoded gives false and libheif's message
// in error. With a target size above 0 the result is the smallest copy not smaller than the
// target in either direction: from the file's thumbnail when one is that large, otherwise from
// the photo, reduced from the decoded planes (libheif 1.15 decodes at full size
// only: it has no reduced decode, no reading of a part of a tiled picture and no cancel).
// Width and Height give the photo's full size.
bool DecodeHeifFile(const std::string &path, TDecodedImage &image, std::string &error, int targetWidth = 0,
                    int targetHeight = 0);
