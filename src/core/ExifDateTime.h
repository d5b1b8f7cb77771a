// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <cstdint>
#include <string_view>

// Reads a shooting date as EXIF stores it, "yyyy:mm:dd hh:mm:ss": optional leading spaces, a
// four-digit year, month and day of one or two digits, each after ":"; then, after one or more
// spaces, an optional time of hours and minutes of one or two digits with optional seconds,
// all separated by ":"; then optional trailing spaces. The whole text must match and name a
// real calendar date and time of day. Anything else (month 13, 31 April, 29 February of a
// common year, hour 24, minute or second 60, an all-zero date, blanks) gives false and leaves
// value alone: such a photo has no shooting date, rather than one rolled over into another
// day.
bool TryParseExifDateTime(std::string_view text, TDateTime &value);

// Reads a video's zone-bearing date, "2019-07-01T21:05:09+0200" (Apple's creation date and
// the "©day" text): the date, "T", the time with optional fractional seconds, and a numeric
// zone offset "+hhmm" or "+hh:mm". The value is the wall-clock time written, which is what a
// photo shot beside the video shows; the offset is only required, not applied. A text without
// a numeric offset (none, or "Z") gives false: its clock cannot be told apart from UTC.
bool TryParseZonedDate(std::string_view text, TDateTime &value);

// A movie header's creation time (seconds since 1904-01-01 UTC) as this computer's local
// time, with the daylight-saving rule in force at that moment. Zero (1904) and the Unix epoch
// (1970, written by tools that leave the field unset) are no date, nor is anything before
// 1970, which no video is as old as: false.
bool TryMovieTimeToLocal(std::uint64_t seconds, TDateTime &value);

// The milliseconds of a sub-second tag ("5" is 500, "123456" is 123): its first three digits,
// padded on the right. 0 for a text that does not start with a digit.
int SubSecondMilliseconds(std::string_view text);
