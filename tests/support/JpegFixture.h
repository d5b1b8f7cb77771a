#pragma once

#include <string>

// A JPEG of the given size built in memory with libjpeg: red rises from left to right, green
// from top to bottom, blue stays at 128, so any scaled copy can be checked against the
// position of its pixels.
std::string EncodeGradientJpeg(int width, int height, int quality = 85);
