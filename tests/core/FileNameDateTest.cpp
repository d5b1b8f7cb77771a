// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/FileNameDate.h"

#include "TimeZoneScope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Feeds file names to TryParseFileNameDate and checks the date it finds, or that it finds none. A
// table row holds a name and the parts expected from it; the test body parses the name, decodes
// the result and compares. Both outputs start with values that a success must overwrite, and after
// a failure the date value must come back untouched. The time zone is fixed while a test runs,
// because names that carry a count of milliseconds are turned into local time.
struct NameCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char *Name;
    const char *FileName;               // without extension, as the record keeps it
    std::optional<TDateTimeParts> Date; // none: no date in the name
    // True where the name gives a day but no time of day. For a row without a date it is not
    // compared.
    bool DateOnly;
};

class FileNameDate : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameDate, ReadsTheCommonFormsAndOnlyRealDates)
{
    const NameCase &c = GetParam();
    // Central Europe: WeChat's moments are shown with the offset of their own season.
    const TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TDateTime value = -1;
    // Starts as the opposite of the expected answer, so a parser that does not set it fails the
    // comparison below.
    bool dateOnly = !c.DateOnly;
    ASSERT_EQ(TryParseFileNameDate(c.FileName, value, dateOnly), c.Date.has_value());
    if (c.Date) {
        // Compared as calendar parts, down to the millisecond: 1606487042123 is 14:24:02.123 UTC
        // on 27 November 2020, and winter time adds one hour, giving 15:24:02.123. The July row
        // gets two hours, from 11:42:03 to 13:42:03.
        EXPECT_EQ(DecodeDateTime(value), *c.Date);
        EXPECT_EQ(dateOnly, c.DateOnly);
    } else {
        EXPECT_EQ(value, -1);
    }
}

// Midnight alone does not mean date only: FirstRealOneWins passes over month 13, takes the second
// date at 00:00:00 and still expects DateOnly false, while the WA names expect true. The near
// misses guard the edges of the patterns, so a change that loosens one shows up here.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameDate,
    testing::Values(
        // The forms of cameras, phones, messengers and screenshots.
        NameCase{"AndroidCamera", "IMG_20190102_030405", TDateTimeParts{2019, 1, 2, 3, 4, 5}, false},
        NameCase{"AndroidBurstSuffix", "IMG_20190102_030405_1", TDateTimeParts{2019, 1, 2, 3, 4, 5}, false},
        NameCase{"Video", "VID_20190102_030405", TDateTimeParts{2019, 1, 2, 3, 4, 5}, false},
        NameCase{"SamsungBare", "20190102_030405", TDateTimeParts{2019, 1, 2, 3, 4, 5}, false},
        NameCase{"PixelMilliseconds", "PXL_20230704_101010123", TDateTimeParts{2023, 7, 4, 10, 10, 10, 123}, false},
        NameCase{"PixelSuffix", "PXL_20230704_101010123.MP", TDateTimeParts{2023, 7, 4, 10, 10, 10, 123}, false},
        NameCase{"AndroidScreenshot", "Screenshot_20200101-101010", TDateTimeParts{2020, 1, 1, 10, 10, 10}, false},
        NameCase{"ScreenshotWithApp", "Screenshot_20200101-101010_Chrome", TDateTimeParts{2020, 1, 1, 10, 10, 10},
                 false},
        NameCase{"OldAndroidScreenshot", "Screenshot_2020-01-01-10-10-10", TDateTimeParts{2020, 1, 1, 10, 10, 10},
                 false},
        NameCase{"CameraUpload", "2019-01-02 03.04.05", TDateTimeParts{2019, 1, 2, 3, 4, 5}, false},
        NameCase{"MacScreenshot", "Screenshot 2020-01-01 at 10.10.10", TDateTimeParts{2020, 1, 1, 10, 10, 10}, false},
        NameCase{"Messenger", "IMG-20190102-WA0003", TDateTimeParts{2019, 1, 2, 0, 0, 0}, true},
        NameCase{"MessengerVideo", "VID-20190102-WA0003", TDateTimeParts{2019, 1, 2, 0, 0, 0}, true},
        NameCase{"WeChatWinter", "mmexport1606487042123", TDateTimeParts{2020, 11, 27, 15, 24, 2, 123}, false},
        NameCase{"WeChatSummer", "mmexport1593603723456", TDateTimeParts{2020, 7, 1, 13, 42, 3, 456}, false},
        NameCase{"WeChatCopy", "mmexport1606487042123(1)", TDateTimeParts{2020, 11, 27, 15, 24, 2, 123}, false},
        NameCase{"EditedCopy", "IMG_20190102_030405 (2)", TDateTimeParts{2019, 1, 2, 3, 4, 5}, false},
        NameCase{"LeapDay", "IMG_20200229_235959", TDateTimeParts{2020, 2, 29, 23, 59, 59}, false},
        NameCase{"FirstRealOneWins", "IMG_20191302_030405_20190103_000000", TDateTimeParts{2019, 1, 3, 0, 0, 0}, false},
        // Near misses: a digit too many or too few, another separator, a plain counter.
        NameCase{"CameraCounter", "DSC_0001", std::nullopt, false},
        NameCase{"SevenDigitDate", "IMG_2019010_030405", std::nullopt, false},
        NameCase{"DigitBeforeTheDate", "IMG_120190102_030405", std::nullopt, false},
        NameCase{"SevenDigitTime", "IMG_20190102_0304051", std::nullopt, false},
        NameCase{"FiveDigitTime", "IMG_20190102_03040", std::nullopt, false},
        NameCase{"DateWithoutTime", "IMG_20190102", std::nullopt, false},
        NameCase{"DotBetween", "20190102.030405", std::nullopt, false},
        NameCase{"MessengerWithoutWA", "IMG-20190102-0003", std::nullopt, false},
        NameCase{"WeChatTwelveDigits", "mmexport160648704212", std::nullopt, false},
        NameCase{"WeChatFourteenDigits", "mmexport16064870421234", std::nullopt, false},
        NameCase{"MillisecondsWithoutPrefix", "1606487042123", std::nullopt, false},
        NameCase{"Empty", "", std::nullopt, false},
        // Impossible dates and times are no dates.
        NameCase{"Month13", "IMG_20191302_030405", std::nullopt, false},
        NameCase{"April31", "IMG_20190431_030405", std::nullopt, false},
        NameCase{"Feb29CommonYear", "IMG_20190229_030405", std::nullopt, false},
        NameCase{"Feb29Year1900", "IMG-19000229-WA0001", std::nullopt, false},
        NameCase{"Hour24", "Screenshot_20200101-241010", std::nullopt, false},
        NameCase{"Second60", "2019-01-02 03.04.60", std::nullopt, false},
        NameCase{"YearZero", "IMG_00000101_000000", std::nullopt, false}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.Name); });

} // namespace
