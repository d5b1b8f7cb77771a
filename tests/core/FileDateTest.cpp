// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDate.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Runs a test body in a given time zone and puts the previous one back afterwards.
class ScopedTimeZone {
public:
    // Changes the zone of the whole process, so a test must create this object before it calls
    // LocalMoment or converts a date.
    explicit ScopedTimeZone(const char *zone)
    {
        // Copied at once, because setenv may overwrite the storage getenv points to.
        if (const char *old = std::getenv("TZ"))
            Previous = old;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it last read; tzset makes it read TZ again.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (Previous)
            setenv("TZ", Previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Without a value when TZ was not set at all, which the destructor restores with unsetenv; a
    // TZ set to an empty text is a different state.
    std::optional<std::string> Previous;
};

// Reads the parts in the zone in force at the call, so a ScopedTimeZone has to be alive first.
std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 has mktime work out from the zone's rules whether summer time applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TDateTime Encoded(int year, int month, int day, int hour, int minute, int second)
{
    TDateTime value = -1;
    EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, second, 0}, value));
    return value;
}

struct DosCase {
    const char *Name;
    int Year, Month, Day, Hour, Minute, Second;
    bool Converts;
    int ExpectedSecond;
};

class DosFileDate : public testing::TestWithParam<DosCase> {};

TEST_P(DosFileDate, KeepsEvenSecondsAndTheMsDosYearRange)
{
    const ScopedTimeZone zone("UTC0");
    const DosCase &c = GetParam();
    // No converting case gives -1, so the failing ones can show that value was not written.
    TDateTime value = -1;
    const bool converts = TryDosFileDate(LocalMoment(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second), value);
    ASSERT_EQ(converts, c.Converts);
    if (converts)
        EXPECT_EQ(value, Encoded(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.ExpectedSecond));
    else
        EXPECT_EQ(value, -1) << "a failed conversion leaves the value alone";
}

// Seconds go down to the even one below, 9 to 8 and 59 to 58. The first and last moments of 1980
// to 2107 convert, and one second past either end does not.
INSTANTIATE_TEST_SUITE_P(Cases, DosFileDate,
                         testing::Values(DosCase{"OddSecondRoundsDown", 2008, 9, 11, 14, 5, 9, true, 8},
                                         DosCase{"EvenSecondKept", 2008, 9, 11, 14, 5, 10, true, 10},
                                         DosCase{"FirstMsDosMoment", 1980, 1, 1, 0, 0, 0, true, 0},
                                         DosCase{"LastMsDosMoment", 2107, 12, 31, 23, 59, 59, true, 58},
                                         DosCase{"BeforeMsDosEpoch", 1979, 12, 31, 23, 59, 59, false, 0},
                                         DosCase{"AfterMsDosRange", 2108, 1, 1, 0, 0, 0, false, 0}),
                         [](const testing::TestParamInfo<DosCase> &info) { return std::string(info.param.Name); });

TEST(DosFileDateZone, UsesTheOffsetInForceAtTheMomentNotToday)
{
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin"))
        GTEST_SKIP() << "no time-zone data on this machine";
    const ScopedTimeZone zone("Europe/Berlin");
    // 12:00 UTC is 14:00 in Berlin's summer and 13:00 in its winter, whatever today is.
    TDateTime summer = 0;
    TDateTime winter = 0;
    // Both moments are given as UTC seconds, so the zone affects just the conversion under test;
    // one fixed offset for both would fail one of the checks.
    ASSERT_TRUE(TryDosFileDate(1214913600, summer)); // 2008-07-01 12:00:00 UTC
    ASSERT_TRUE(TryDosFileDate(1200398400, winter)); // 2008-01-15 12:00:00 UTC
    EXPECT_EQ(summer, Encoded(2008, 7, 1, 14, 0, 0));
    EXPECT_EQ(winter, Encoded(2008, 1, 15, 13, 0, 0));
}

TEST(FileDate, ReadsTheLastWriteTimeOfAFile)
{
    const ScopedTimeZone zone("UTC0");
    const TempFolder folder;
    const std::string path = folder.Write("photo.bmp", "BM");
    // UTIME_OMIT leaves the access time alone. The write time has an odd second and nearly a full
    // second of fraction: 7.999999999 must give 6, where rounding up first would give 8.
    const timespec times[2] = {{0, UTIME_OMIT}, {LocalMoment(2011, 3, 4, 5, 6, 7), 999999999}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    TDateTime value = 0;
    ASSERT_TRUE(TryGetFileDate(path, value));
    EXPECT_EQ(value, Encoded(2011, 3, 4, 5, 6, 6));
}

TEST(FileDate, FailsForAMissingFile)
{
    const TempFolder folder;
    TDateTime value = 0;
    EXPECT_FALSE(TryGetFileDate(folder.Dir() + "gone.jpg", value));
}

} // namespace
