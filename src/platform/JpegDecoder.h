// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded JPEG: the picture's full size as stored in the file, and the pixels as decoded,
// which may be a reduced copy (see DecodeJpegFile) of DecodedWidth x DecodedHeight.
struct TJpegImage {
    int Width = 0;
    int Height = 0;
    int DecodedWidth = 0;
    int DecodedHeight = 0;
    std::vector<std::uint8_t> Rgb; // DecodedHeight rows of DecodedWidth x 3 bytes, R G B
};

// Decodes a JPEG file through libjpeg into 8-bit RGB. Grey, YCbCr, RGB and (Adobe) CMYK files
// are taken. A damaged or unreadable file gives false and libjpeg's message (or the system's,
// for an unopenable file) in error; the process is never ended by the library.
//
// With a target size above 0, libjpeg's DCT scaling (1/8 to 8/8) decodes the smallest copy
// that is not smaller than the target in either direction; the result still reports the
// full Width and Height. A target of 0 x 0 decodes at full size.
bool DecodeJpegFile(const std::string &path, TJpegImage &image, std::string &error, int targetWidth = 0,
                    int targetHeight = 0);

// The eighths (1 to 8) of the full size that DecodeJpegFile decodes at for a target size.
int JpegScaleEighths(int width, int height, int targetWidth, int targetHeight);
