// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <ctime>
#include <string>

// A file date as the records keep it: the last-write time in local time at the precision of
// an MS-DOS date and time (two-second steps, the seconds rounded down to an even number,
// years 1980 to 2107). Photos without a shooting date may be named after it, so two readings
// of the same file must give the same value whatever the clock's sub-second part.

// Converts a moment (seconds since the Unix epoch) with the time-zone offset in force at that
// moment, not today's: a summer photo keeps its summer hour when read in winter. False when the
// local year lies outside 1980 to 2107, which an MS-DOS date cannot hold.
bool TryDosFileDate(std::time_t moment, TDateTime &value);

// Reads the last-write time of the file at path and converts it as above. False when the file
// cannot be reached or its date is out of range.
bool TryGetFileDate(const std::string &path, TDateTime &value);
