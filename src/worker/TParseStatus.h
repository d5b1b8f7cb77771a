// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// The outcome of one cycle of the analysis worker, as reported to its observers.
enum class TParseStatus : std::uint8_t {
    psDone = 0,    // photo analysed and listed, with or without a shooting date
    psError = 1,   // file that could not be read (EXIF walk or file date failed); nothing listed
    psIgnored = 2, // already listed or extension not supported (nothing listed), or a
                   // picture of another kind, listed without EXIF data
    psIdle = 3,    // nothing analysed: the queue was empty or the worker was switched off
};
