// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <vector>

// A decoded picture: its full size as stored in the file, and the pixels as decoded, which may
// be a reduced copy of DecodedWidth x DecodedHeight (see DecodeJpegFile).
struct TDecodedImage {
    int Width = 0;
    int Height = 0;
    int DecodedWidth = 0;
    int DecodedHeight = 0;
    std::vector<std::uint8_t> Rgb; // DecodedHeight rows of DecodedWidth x 3 bytes, R G B
};
