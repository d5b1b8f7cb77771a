// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TDecodedImage.h"

#include <cstdint>
#include <functional>
#include <string>

// Decodes a JPEG file through libjpeg into 8-bit RGB. Grey, YCbCr, RGB and (Adobe) CMYK files
// are taken. A damaged or unreadable file gives false and libjpeg's message (or the system's,
// for an unopenable file) in error; the process is never ended by the library.
//
// With a target size above 0, libjpeg's DCT scaling (1/8 to 8/8) decodes the smallest copy
// that is not smaller than the target in either direction; the result still reports the
// full Width and Height. A target of 0 x 0 decodes at full size.
//
// cancelled, when given, is asked every few rows: once it says true the decode stops and gives
// false (a preview whose photo is no longer wanted frees its thread for the next one).
using TDecodeCancelled = std::function<bool()>;
bool DecodeJpegFile(const std::string &path, TDecodedImage &image, std::string &error, int targetWidth = 0,
                    int targetHeight = 0, const TDecodeCancelled &cancelled = {});
// The same for a JPEG that starts at offset inside a file (a RAW photo's embedded preview).
bool DecodeEmbeddedJpeg(const std::string &path, std::uint64_t offset, TDecodedImage &image, std::string &error,
                        int targetWidth, int targetHeight, const TDecodeCancelled &cancelled = {});
// The full size of the JPEG file at path, read from its header without decoding it.
bool ReadJpegSize(const std::string &path, int &width, int &height, std::string &error);

// The eighths (1 to 8) of the full size that DecodeJpegFile decodes at for a target size.
int JpegScaleEighths(int width, int height, int targetWidth, int targetHeight);
