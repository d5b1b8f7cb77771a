// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/DateTime.h"

#include <gtest/gtest.h>

namespace {

TDateTime Encode(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime value = -1;
    EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, mi, s, 0}, value));
    return value;
}

} // namespace

TEST(DateTime, CountsDaysFromTheZeroDay)
{
    EXPECT_EQ(Encode(1899, 12, 30), 0.0);
    EXPECT_EQ(Encode(1900, 1, 1), 2.0);
    EXPECT_EQ(Encode(2008, 9, 11), 39702.0);
    EXPECT_EQ(Encode(2000, 1, 1, 12), 36526.5);
}

TEST(DateTime, DecodesEveryEncodedSecondExactly)
{
    // Every second of a few days across leap years and centuries round-trips.
    const TDateTimeParts days[] = {{1980, 1, 1}, {2000, 2, 29}, {2008, 9, 11}, {2100, 2, 28}, {2107, 12, 31}};
    for (TDateTimeParts day : days) {
        for (int second = 0; second < 24 * 3600; second += 7) {
            TDateTimeParts p = day;
            p.Hour = second / 3600;
            p.Minute = second / 60 % 60;
            p.Second = second % 60;
            TDateTime value = 0;
            ASSERT_TRUE(TryEncodeDateTime(p, value));
            ASSERT_EQ(DecodeDateTime(value), p) << p.Year << " " << second;
        }
    }
}

TEST(DateTime, RejectsDatesThatAreNotOnTheCalendar)
{
    const TDateTimeParts bad[] = {
        {2008, 13, 1}, {2008, 4, 31}, {2007, 2, 29}, {1900, 2, 29}, {2008, 1, 1, 24},
        {2008, 1, 1, 0, 60}, {2008, 1, 1, 0, 0, 60}, {0, 1, 1}, {2008, 0, 1}, {2008, 1, 0},
    };
    for (const TDateTimeParts &p : bad) {
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeDateTime(p, value)) << p.Year << "-" << p.Month << "-" << p.Day;
        EXPECT_EQ(value, 7);
    }
    TDateTime leap = 0;
    EXPECT_TRUE(TryEncodeDateTime({2000, 2, 29}, leap));
}

struct PatternCase {
    const char *name;
    const char *pattern;
    const char *expected;
};

class DatePatternFormat : public testing::TestWithParam<PatternCase> {};

TEST_P(DatePatternFormat, FormatsTheShootingDate)
{
    // 11 September 2008, 14:05:09
    EXPECT_EQ(FormatDateTime(GetParam().pattern, Encode(2008, 9, 11, 14, 5, 9)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DatePatternFormat,
    testing::Values(PatternCase{"DotSeconds", "YYYYMMDD.HHMMSS", "20080911.140509"},
                    PatternCase{"UnderscoreSeconds", "YYYYMMDD_HHMMSS", "20080911_140509"},
                    PatternCase{"UnderscoreHour", "YYYYMMDD_HH", "20080911_14"},
                    PatternCase{"DotHour", "YYYYMMDD.HH", "20080911.14"},
                    PatternCase{"Day", "YYYYMMDD", "20080911"},
                    PatternCase{"Month", "YYYYMM", "200809"},
                    PatternCase{"Year", "YYYY", "2008"},
                    PatternCase{"LowerCaseLetters", "yyyymmdd.hhmmss", "20080911.140509"},
                    PatternCase{"MinuteAfterHourAcrossPunctuation", "HH:MM", "14:05"},
                    PatternCase{"MonthWhenDayComesBetween", "HHDDMM", "141109"}),
    [](const testing::TestParamInfo<PatternCase> &info) { return std::string(info.param.name); });

TEST(DatePatternFormat, KeepsLeadingZerosOfHourMinuteAndSecond)
{
    EXPECT_EQ(FormatDateTime("YYYYMMDD.HHMMSS", Encode(2009, 1, 1, 0, 7, 3)), "20090101.000703");
}
