// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// These tests pin a date-time held as one floating-point number: whole days counted from a zero
// day, with the time of day as the fraction. Calendar parts go in through TryEncodeDateTime, and
// the result is then decoded, formatted, shifted or compared, so a failure in encoding shows up in
// nearly every test. Encode is the shortcut for dates known to be good and leaves milliseconds at
// 0. The tables of cases run through parameterised tests, and one test changes the process's TZ
// while it works.
TDateTime Encode(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime value = -1;
    // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, mi, s, 0}, value));
    return value;
}

} // namespace

TEST(DateTime, CountsDaysFromTheZeroDay)
{
    // 31 December 1899 is day 1, so 1 January 1900 is day 2; noon adds half a day, giving 36526.5.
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
        // 7 shares no factor with 60, so the seconds field still takes each value from 0 to 59;
        // the last time tried is 23:59:54.
        for (int second = 0; second < 24 * 3600; second += 7) {
            TDateTimeParts p = day;
            p.Hour = second / 3600;
            // For second = 50708: 50708 / 3600 = 14, 50708 / 60 = 845 and 845 % 60 = 5, 50708 % 60
            // = 8, so 14:05:08.
            p.Minute = second / 60 % 60;
            p.Second = second % 60;
            TDateTime value = 0;
            ASSERT_TRUE(TryEncodeDateTime(p, value));
            // The comparison is exact, so a fraction that lands just under a whole second must not
            // decode to the second before.
            ASSERT_EQ(DecodeDateTime(value), p) << p.Year << " " << second;
        }
    }
}

TEST(DateTime, RejectsDatesThatAreNotOnTheCalendar)
{
    // Fields left out are zero, so each row breaks one rule only. 1900 has no 29 February, being
    // divisible by 100 but not by 400.
    const TDateTimeParts bad[] = {
        {2008, 13, 1},       {2008, 4, 31},          {2007, 2, 29}, {1900, 2, 29}, {2008, 1, 1, 24},
        {2008, 1, 1, 0, 60}, {2008, 1, 1, 0, 0, 60}, {0, 1, 1},     {2008, 0, 1},  {2008, 1, 0},
    };
    for (const TDateTimeParts &p : bad) {
        // A marker value: a refused date must leave the output as it was.
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeDateTime(p, value)) << p.Year << "-" << p.Month << "-" << p.Day;
        EXPECT_EQ(value, 7);
    }
    TDateTime leap = 0;
    EXPECT_TRUE(TryEncodeDateTime({2000, 2, 29}, leap));
}

struct PatternCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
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

// MM means minutes after HH, even across a colon, and the month otherwise: in HHDDMM the day comes
// between, so the result is 14, 11, 09.
INSTANTIATE_TEST_SUITE_P(Patterns, DatePatternFormat,
                         testing::Values(PatternCase{"DotSeconds", "YYYYMMDD.HHMMSS", "20080911.140509"},
                                         PatternCase{"UnderscoreSeconds", "YYYYMMDD_HHMMSS", "20080911_140509"},
                                         PatternCase{"UnderscoreHour", "YYYYMMDD_HH", "20080911_14"},
                                         PatternCase{"DotHour", "YYYYMMDD.HH", "20080911.14"},
                                         PatternCase{"Day", "YYYYMMDD", "20080911"},
                                         PatternCase{"Month", "YYYYMM", "200809"}, PatternCase{"Year", "YYYY", "2008"},
                                         PatternCase{"LowerCaseLetters", "yyyymmdd.hhmmss", "20080911.140509"},
                                         PatternCase{"MinuteAfterHourAcrossPunctuation", "HH:MM", "14:05"},
                                         PatternCase{"MonthWhenDayComesBetween", "HHDDMM", "141109"}),
                         [](const testing::TestParamInfo<PatternCase> &info) { return std::string(info.param.name); });

// The parameterised tests run under the prefix Patterns/, so this plain test can share their suite
// name.
TEST(DatePatternFormat, KeepsLeadingZerosOfHourMinuteAndSecond)
{
    EXPECT_EQ(FormatDateTime("YYYYMMDD.HHMMSS", Encode(2009, 1, 1, 0, 7, 3)), "20090101.000703");
}

// A shift is arithmetic on the wall-clock value: it crosses midnight, month and year ends
// and leap days by the calendar, and knows no time zone.
struct ShiftCase {
    const char *Name;
    TDateTimeParts From;
    // Negative values move back in time.
    std::int64_t Seconds;
    TDateTimeParts To;
};

class DateTimeShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(DateTimeShift, MovesByTheCalendarAndBackAgain)
{
    const ShiftCase &c = GetParam();
    TDateTime from = 0, to = 0;
    ASSERT_TRUE(TryEncodeDateTime(c.From, from));
    ASSERT_TRUE(TryEncodeDateTime(c.To, to));
    // Compared as calendar parts, since sums of day fractions may differ in their last bits.
    EXPECT_EQ(DecodeDateTime(ShiftDateTime(from, c.Seconds)), c.To);
    EXPECT_EQ(SecondsBetween(from, to), c.Seconds);
}

constexpr std::int64_t Hour = 3600;
constexpr std::int64_t Day = 24 * Hour;

// ManyDays spans 20 years: 20 * 365 plus 5 leap days is 7305. BackOverNewYear goes back 33 hours,
// from 08:00 on 1 January to 23:00 on 30 December. The last two rows start below day 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeShift,
    testing::Values(ShiftCase{"PastMidnight", {2019, 1, 2, 23, 30, 0}, Hour, {2019, 1, 3, 0, 30, 0}},
                    ShiftCase{"BackBeforeMidnight", {2019, 1, 3, 0, 0, 5}, -10, {2019, 1, 2, 23, 59, 55}},
                    ShiftCase{"AprilEnd", {2019, 4, 30, 22, 0, 0}, 3 * Hour, {2019, 5, 1, 1, 0, 0}},
                    ShiftCase{"YearEnd", {2019, 12, 31, 23, 59, 59}, 1, {2020, 1, 1, 0, 0, 0}},
                    ShiftCase{"BackOverNewYear", {2020, 1, 1, 8, 0, 0}, -Day - 9 * Hour, {2019, 12, 30, 23, 0, 0}},
                    ShiftCase{"OntoLeapDay", {2020, 2, 28, 12, 0, 0}, Day, {2020, 2, 29, 12, 0, 0}},
                    ShiftCase{"OverLeapDay", {2020, 2, 28, 12, 0, 0}, 2 * Day, {2020, 3, 1, 12, 0, 0}},
                    ShiftCase{"CommonYearFebruary", {2019, 2, 28, 12, 0, 0}, Day, {2019, 3, 1, 12, 0, 0}},
                    ShiftCase{"BackOverCenturyLeapDay", {2000, 3, 1, 0, 30, 0}, -Hour, {2000, 2, 29, 23, 30, 0}},
                    ShiftCase{"ManyDays", {2004, 1, 1, 0, 0, 0}, 7305 * Day + 5 * Hour + 6, {2024, 1, 1, 5, 0, 6}},
                    ShiftCase{"BeforeTheZeroDay", {1899, 12, 29, 23, 0, 0}, 2 * Hour, {1899, 12, 30, 1, 0, 0}},
                    ShiftCase{"WithinTheDayBeforeTheZeroDay", {1899, 12, 29, 6, 0, 0}, Hour, {1899, 12, 29, 7, 0, 0}}),
    [](const testing::TestParamInfo<ShiftCase> &info) { return std::string(info.param.Name); });

// On the nights the clocks change, local times are skipped or repeat; the shifted value is
// still the plain sum, whatever zone the machine is in, because no local-time conversion is
// involved: a camera clock an hour behind gives 02:30 for 01:30 also on a spring-forward
// night, as the camera's clock itself would have shown.
TEST(DateTimeShift, IgnoresDaylightSavingChanges)
{
    const char *zone = std::getenv("TZ");
    // Copied, because setenv may invalidate the text getenv points to; afterwards zone only tells
    // whether TZ was set.
    const std::string saved = zone ? zone : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    TDateTime spring = 0, autumn = 0;
    ASSERT_TRUE(TryEncodeDateTime({2021, 3, 28, 1, 30, 0}, spring));
    ASSERT_TRUE(TryEncodeDateTime({2021, 10, 31, 2, 30, 0}, autumn));
    const TDateTimeParts springShifted = DecodeDateTime(ShiftDateTime(spring, Hour));
    const TDateTimeParts autumnShifted = DecodeDateTime(ShiftDateTime(autumn, -Hour));
    // An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
    if (zone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(springShifted, (TDateTimeParts{2021, 3, 28, 2, 30, 0}));
    EXPECT_EQ(autumnShifted, (TDateTimeParts{2021, 10, 31, 1, 30, 0}));
}

TEST(DateTimeShift, RoundsTheSecondsBetweenToTheNearest)
{
    TDateTime from = 0, to = 0;
    ASSERT_TRUE(TryEncodeDateTime({2019, 1, 2, 3, 4, 5, 0}, from));
    ASSERT_TRUE(TryEncodeDateTime({2019, 1, 2, 3, 4, 7, 600}, to));
    // The gap is 2.6 seconds: cutting off the fraction would give 2, and the reverse must round to
    // -3.
    EXPECT_EQ(SecondsBetween(from, to), 3);
    EXPECT_EQ(SecondsBetween(to, from), -3);
}
