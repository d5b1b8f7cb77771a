// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <cstdint>

// Where the date that names a record comes from.
enum class TDateSource : std::uint8_t {
    dsNone = 0,     // none: the record keeps its name
    dsExif = 1,     // the EXIF shooting date, with the camera's time shift
    dsFileName = 2, // a date in the file name
    dsFileDate = 3, // the file's last-write time
};

// What does a photo without a shooting date get: the values are the items of the window's
// choice, in its order.
enum class TNoExifChoice : std::uint8_t {
    ncKeepName = 0, // its own name
    ncFileDate = 1, // its file date
    ncFileName = 2, // the date in its file name, else its file date
};

// The work list's answer for one record: the date its new name is made of, and from where.
struct TNameDate {
    TDateSource Source = TDateSource::dsNone;
    TDateTime Date = 0;      // with the shift added; meaningless for dsNone
    int MilliSecond = 0;     // dsExif: from the sub-second tag of the shooting date
    std::int64_t Shift = 0;  // seconds added to the EXIF date (dsExif only)
    bool DateOnly = false;   // dsFileName: the name holds a day without a time, taken at 00:00:00
    bool Suspicious = false; // dsExif: before 1990 or more than a day after now, still used
};
