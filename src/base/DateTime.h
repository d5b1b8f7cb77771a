// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A point in local time as a count of days since 30 December 1899, with the time of day as
// the fraction: the date-time form that the records keep.
using TDateTime = double;

struct TDateTimeParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MilliSecond = 0;

    bool operator==(const TDateTimeParts &) const = default;
};

// True for a real calendar date (years 1 to 9999, Gregorian leap years) and a time of day
// from 00:00:00.000 to 23:59:59.999.
bool IsValidDateTime(const TDateTimeParts &parts);

// Encodes a valid date and time; returns false (and leaves value alone) for an invalid one.
bool TryEncodeDateTime(const TDateTimeParts &parts, TDateTime &value);

// Decodes to whole milliseconds, the inverse of TryEncodeDateTime for every valid input.
TDateTimeParts DecodeDateTime(TDateTime value);

// The value moved by a number of seconds, as wall-clock arithmetic: the value has no time
// zone, so a move across a daylight-saving change is the plain sum (01:30 plus one hour is
// 02:30 also on the night the local clocks jumped from 02:00 to 03:00).
TDateTime ShiftDateTime(TDateTime value, std::int64_t seconds);

// The whole seconds from one value to another, rounded to the nearest: to - from.
std::int64_t SecondsBetween(TDateTime from, TDateTime to);

// The local date and time now, to the second.
TDateTime CurrentDateTime();

// A moment in milliseconds since 1970-01-01 UTC as this computer's local date and time, with
// the time-zone offset in force at that moment (a summer moment keeps its summer hour when
// read in winter). False when the system cannot convert it or the year is not one of 1 to
// 9999.
bool TryLocalDateTime(std::int64_t unixMilliseconds, TDateTime &value);

// Formats with a date pattern such as "YYYYMMDD.HHMMSS". Letters are read without regard to
// case and each run of one letter is one field: Y year (four digits for a run of four, two
// for a run of two), M month, D day, H hour (24-hour clock), S second, each two digits. An
// M run whose nearest field before it is an H run is the minute. Every other character is
// copied as it stands.
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// The seven date patterns of the names, in the order the front ends offer them.
const std::vector<std::string> &DatePatterns();
