// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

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
