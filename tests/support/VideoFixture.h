// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// An MP4 of a few frames of a colour gradient, width x height at 25 frames per second, written
// by FFmpeg's own "mpeg4" encoder and MP4 muxer. Empty when the libraries lack them.
std::string EncodeVideo(int width, int height, int frames = 5);

// The same gradient in another codec and container, as older phones write them: "h263" in
// "3gp" (176 x 144), "mpeg4" with B-frames in "mp4". Empty when the libraries lack them.
std::string EncodeVideoAs(const char *codec, const char *container, int width, int height, int bFrames = 0,
                          int frames = 5);
