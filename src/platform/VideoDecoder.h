// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/TDecodedImage.h"

#include <string>

// What the panel tells about a video's picture stream.
struct TVideoFacts {
    double Duration = 0; // seconds; 0 when unknown
    int Width = 0;       // the frame as shown, after the rotation below
    int Height = 0;
    double FrameRate = 0; // frames per second; 0 when unknown
    std::string Codec;    // FFmpeg's short name: "h264", "hevc"
    int Rotation = 0;     // 0, 90, 180 or 270: how far clockwise the frame is turned when shown
};

// Decodes the first picture of a video through FFmpeg's libraries into 8-bit RGB, the poster
// frame of the preview, and reads the facts of its picture stream. With a target size above 0
// the frame is scaled down to the smallest size not smaller than the target in either
// direction (of the frame as stored; Rotation says how to turn it). Width and Height of the
// image give the stored frame's size. A file without a decodable picture stream gives false
// and FFmpeg's message in error; facts then hold what was read before the failure.
bool DecodeVideoPoster(const std::string &path, TDecodedImage &image, TVideoFacts &facts, std::string &error,
                       int targetWidth = 0, int targetHeight = 0);
