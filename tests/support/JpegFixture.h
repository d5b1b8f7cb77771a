// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// A JPEG of the given size built in memory with libjpeg: red rises from left to right, green
// from top to bottom, blue stays at 128, so any scaled copy can be checked against the
// position of its pixels. A noise amplitude above 0 adds pseudo-random grain to every channel,
// which makes the file about as costly to decode as a real photograph.
std::string EncodeGradientJpeg(int width, int height, int quality = 85, int noise = 0);

// The photo (a JPEG as EncodeGradientJpeg makes it) with an EXIF segment after its start
// marker whose second directory points at thumbnail, as cameras store their thumbnails.
std::string WithExifThumbnail(const std::string &photo, const std::string &thumbnail);
