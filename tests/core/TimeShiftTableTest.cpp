// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TTimeShiftTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One row of the parse table. A row whose Seconds is empty expects a refusal, and its Written is
// then not looked at, because the test returns before it formats anything.
struct ShiftTextCase {
    const char *Name;
    const char *Text;
    std::optional<std::int64_t> Seconds; // none: not a shift
    const char *Written;                 // how Format writes it back
};

class TimeShiftText : public testing::TestWithParam<ShiftTextCase> {};

TEST_P(TimeShiftText, ReadsOnlyTheWrittenFormAndWritesItBack)
{
    const ShiftTextCase &c = GetParam();
    // Starts at a value other than zero, so that a refused text can be seen to leave the caller's
    // variable as it was.
    std::int64_t seconds = 7;
    ASSERT_EQ(TTimeShiftTable::TryParse(c.Text, seconds), c.Seconds.has_value());
    if (!c.Seconds) {
        EXPECT_EQ(seconds, 7);
        return;
    }
    EXPECT_EQ(seconds, *c.Seconds);
    EXPECT_EQ(TTimeShiftTable::Format(seconds), c.Written);
    // The written form must itself be readable: "+1:00" gives 3600, is written as "+01:00:00", and
    // that reads as 3600 again.
    std::int64_t again = 0;
    EXPECT_TRUE(TTimeShiftTable::TryParse(c.Written, again));
    EXPECT_EQ(again, seconds);
}

// A leading sign covers the days and the time together: "-1 02:00" is -(86400 + 7200) = -93600,
// not a day back and two hours forward. The lambda makes each row's Name part of the test's name,
// so names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeShiftText,
    testing::Values(
        ShiftTextCase{"HoursMinutes", "+1:00", 3600, "+01:00:00"},
        ShiftTextCase{"Negative", "-01:30", -5400, "-01:30:00"},
        ShiftTextCase{"WithSeconds", "+00:00:07", 7, "+00:00:07"},
        ShiftTextCase{"Days", "-1 02:00", -(86400 + 7200), "-1 02:00:00"},
        ShiftTextCase{"ManyDays", "+7305 05:00:06", 7305LL * 86400 + 18006, "+7305 05:00:06"},
        ShiftTextCase{"NoSignIsForward", "2:03:04", 7384, "+02:03:04"},
        ShiftTextCase{"Blanks", "  +1   00:00  ", 86400, "+1 00:00:00"},
        ShiftTextCase{"Zero", "-00:00", 0, "+00:00:00"}, ShiftTextCase{"Hour24", "+24:00", std::nullopt, ""},
        ShiftTextCase{"Minute60", "+1:60", std::nullopt, ""}, ShiftTextCase{"Second60", "+1:00:60", std::nullopt, ""},
        ShiftTextCase{"OneDigitMinute", "+1:5", std::nullopt, ""}, ShiftTextCase{"HoursOnly", "+1", std::nullopt, ""},
        ShiftTextCase{"DaysOnly", "+1 ", std::nullopt, ""}, ShiftTextCase{"TwoSigns", "+-1:00", std::nullopt, ""},
        ShiftTextCase{"Trailing", "+1:00x", std::nullopt, ""},
        ShiftTextCase{"DanglingColon", "+1:00:", std::nullopt, ""},
        ShiftTextCase{"SixDigitDays", "+100000 00:00", std::nullopt, ""}, ShiftTextCase{"Empty", "", std::nullopt, ""}),
    [](const testing::TestParamInfo<ShiftTextCase> &info) { return std::string(info.param.Name); });

TFileInfo Photo(const std::string &make, const std::string &model)
{
    TFileInfo record;
    record.Make = make;
    record.CameraModel = model;
    return record;
}

TEST(TimeShiftTable, ACamerasOwnShiftReplacesTheOneForAll)
{
    TTimeShiftTable shifts;
    shifts.SetForAll(-3600);
    // The key is the make, a blank and the model, so a model that repeats its make has it twice
    // here.
    shifts.SetForCamera("Canon Canon EOS 5D", 7200);
    // A shift of zero still counts as the camera's own and must not fall back to -3600.
    shifts.SetForCamera("apple iphone 8", 0);
    shifts.SetForCamera("NoMake", 60);
    shifts.SetForCamera("CANON CANON EOS 5D", 5); // the same camera: replaces the shift set above

    EXPECT_EQ(shifts.For(Photo("Canon", "Canon EOS 5D")), 5);
    EXPECT_EQ(shifts.For(Photo("Apple", "iPhone 8")), 0);
    // With the make or the model empty, the other alone is the key, without a joining blank.
    EXPECT_EQ(shifts.For(Photo("", "NoMake")), 60);
    EXPECT_EQ(shifts.For(Photo("NoMake", "")), 60);
    // Another camera, and names that only look alike.
    EXPECT_EQ(shifts.For(Photo("Canon", "Canon EOS 6D")), -3600);
    // The blank at the end of the model is kept, so this is another camera.
    EXPECT_EQ(shifts.For(Photo("Apple", "iPhone 8 ")), -3600);
    EXPECT_EQ(shifts.For(Photo("", "")), -3600);
    EXPECT_EQ(shifts.OwnShift("canon canon eos 5d"), 5);
    // Unlike For, OwnShift does not fall back to the shift for all.
    EXPECT_EQ(shifts.OwnShift("Nikon"), std::nullopt);
}

} // namespace
