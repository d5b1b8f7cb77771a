// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ExifDateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks which texts TryParseExifDateTime turns into a date and which it refuses. Each row of the
// table at the end runs through the one test body, which first compares the parser's verdict with
// the row's. An accepted text must then decode to the expected parts, while a refused one must
// leave the output untouched.
struct ExifDateCase {
    const char *Name;
    const char *Text;
    bool Converts;
    // Read only when Converts is true, so refused rows leave it as {}.
    TDateTimeParts Expected;
};

class ExifDateText : public testing::TestWithParam<ExifDateCase> {};

TEST_P(ExifDateText, ConvertsOnlyRealDatesInTheExifForm)
{
    const ExifDateCase &c = GetParam();
    // A marker value: a refused text must leave it at -1, which shows that a failed parse writes
    // nothing.
    TDateTime value = -1;
    // ASSERT ends the case on a wrong verdict, so a value that was never parsed is not decoded
    // below.
    ASSERT_EQ(TryParseExifDateTime(c.Text, value), c.Converts);
    if (c.Converts)
        EXPECT_EQ(DecodeDateTime(value), c.Expected);
    else
        EXPECT_EQ(value, -1);
}

// Name becomes the test's suffix, so it must be unique here and hold only letters, digits or
// underscores. Rows sit on both sides of a limit: 29 February converts in 2008, a leap year, but
// not in 2007.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExifDateText,
    testing::Values(ExifDateCase{"Full", "2008:06:01 14:30:00", true, {2008, 6, 1, 14, 30, 0, 0}},
                    ExifDateCase{"NoSeconds", "2008:06:01 14:30", true, {2008, 6, 1, 14, 30, 0, 0}},
                    ExifDateCase{"DateOnly", "2008:06:01", true, {2008, 6, 1, 0, 0, 0, 0}},
                    ExifDateCase{"SingleDigits", "2008:6:1 4:3:2", true, {2008, 6, 1, 4, 3, 2, 0}},
                    ExifDateCase{"BlanksAround", "  2008:06:01   14:30:09  ", true, {2008, 6, 1, 14, 30, 9, 0}},
                    ExifDateCase{"LeapDay", "2008:02:29 23:59:59", true, {2008, 2, 29, 23, 59, 59, 0}},
                    ExifDateCase{"AllZero", "0000:00:00 00:00:00", false, {}},
                    ExifDateCase{"Blank", "                   ", false, {}}, ExifDateCase{"Empty", "", false, {}},
                    ExifDateCase{"Month13", "2008:13:01 00:00:00", false, {}},
                    ExifDateCase{"April31", "2008:04:31 00:00:00", false, {}},
                    ExifDateCase{"Feb29CommonYear", "2007:02:29 00:00:00", false, {}},
                    ExifDateCase{"Hour24", "2008:06:01 24:00:00", false, {}},
                    ExifDateCase{"Minute60", "2008:06:01 12:60:00", false, {}},
                    ExifDateCase{"Second60", "2008:06:01 12:00:60", false, {}},
                    ExifDateCase{"DashSeparators", "2008-06-01 14:30:00", false, {}},
                    ExifDateCase{"TwoDigitYear", "08:06:01 14:30:00", false, {}},
                    ExifDateCase{"HourOnly", "2008:06:01 14", false, {}},
                    ExifDateCase{"TrailingText", "2008:06:01 14:30:00x", false, {}},
                    ExifDateCase{"NoBlankBeforeTime", "2008:06:0114:30:00", false, {}},
                    ExifDateCase{"DanglingColon", "2008:06:01 14:30:", false, {}},
                    // The full form's length with a byte out of place.
                    ExifDateCase{"LetterInTheMinutes", "2008:06:01 14:3a:00", false, {}},
                    ExifDateCase{"BlankForAColon", "2008:06:01 14:30 00", false, {}},
                    ExifDateCase{"SignedDay", "2008:06:+1 14:30:00", false, {}}),
    [](const testing::TestParamInfo<ExifDateCase> &info) { return std::string(info.param.Name); });

} // namespace
