// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <string_view>

// Reads the moment a photo was taken from its file name, for photos whose EXIF data was lost
// on the way (a messenger, a screenshot, an editor) but whose name a camera, a phone or an app
// gave from its clock. The forms, found anywhere in the name with no digit right before or
// after them:
//
//   YYYYMMDD_HHMMSSmmm    PXL_20230704_101010123 (with milliseconds)
//   YYYYMMDD_HHMMSS       IMG_20190102_030405, VID_20190102_030405_1, 20190102_030405
//   YYYYMMDD-HHMMSS       Screenshot_20200101-101010, Screenshot_20200101-101010_Chrome
//   YYYY-MM-DD-HH-MM-SS   Screenshot_2020-01-01-10-10-10
//   YYYY-MM-DD HH.MM.SS   2019-01-02 03.04.05 (camera uploads)
//   YYYY-MM-DD at HH.MM.SS  Screenshot 2020-01-01 at 10.10.10
//   -YYYYMMDD-WA          IMG-20190102-WA0003 (messenger copies: a date without a time)
//   mmexport<13 digits>   mmexport1606487042123 (WeChat's saved pictures: the moment as
//                         milliseconds since 1970 UTC, taken in local time as file dates are)
//
// The first place, from the left, where a form matches a real calendar date and time of day
// wins. A date-only form gives that day at 00:00:00 and sets dateOnly. False, and value left
// alone, when no form matches one.
bool TryParseFileNameDate(std::string_view name, TDateTime &value, bool &dateOnly);
