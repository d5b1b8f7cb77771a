// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// An MP4 of a few frames of a colour gradient, width x height at 25 frames per second, written
// by FFmpeg's own "mpeg4" encoder and MP4 muxer. Empty when the libraries lack them.
std::string EncodeVideo(int width, int height, int frames = 5);
