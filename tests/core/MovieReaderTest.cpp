// SPDX-License-Identifier: GPL-3.0-or-later
// A video's shooting date and camera from its boxes: each layout the cameras write, the boxes
// that lie, every cut of a good file, a movie box beyond 2 GiB of media data, and the choice
// between the dates with the header's UTC time turned into local time.
#include "core/ExifDateTime.h"
#include "core/TRecordBuilder.h"
#include "exif/TMovieReader.h"

#include "PhotoContainers.h"
#include "TempFolder.h"
#include "TimeZoneScope.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace PhotoContainers;

// 2019-07-01 13:05:09 UTC, in seconds since 1904.
constexpr std::uint64_t kHeaderTime = 3644831109;
// Names the same moment as kHeaderTime, as a wall clock eight hours ahead: 21:05:09 less 8 hours
// is 13:05:09 UTC.
constexpr const char *kZoned = "2019-07-01T21:05:09+0800";
// The literal is split because a hex escape swallows every hex digit after it: in one piece, the
// "da" of "day" would join \xA9. The "\xA9mak" used for kUdta needs no split, since m is not a hex
// digit.
const std::string kDay = "\xA9"
                         "day";

// The flag chooses between two layouts of the same three keys, so the rows that use either one
// expect the same date, make and model.
std::string AppleKeys(bool fullBox)
{
    return KeyedMeta({{"com.apple.quicktime.make", "Apple"},
                      {"com.apple.quicktime.model", "iPhone 12"},
                      {"com.apple.quicktime.creationdate", kZoned}},
                     fullBox);
}

// The result says whether the file could be read, not whether it held a date; what was found is
// left in the caller's reader.
bool ReadMovie(TMovieReader &reader, const std::string &bytes)
{
    // The folder has to outlive the read, so the reader must be done with the file when
    // ReadFromFile returns.
    const TempFolder temp;
    return reader.ReadFromFile(temp.Write("clip.mov", bytes));
}

// One file built in memory and what the reader must report for it. Zero and the empty string stand
// for a value that was not found.
struct MovieCase {
    const char *Name;
    std::string File;
    // Tells that a movie box was reached, even if nothing in it could be used:
    // ChildLongerThanTheMovieBox expects true here with a HeaderTime of 0.
    bool MovieFound;
    // Raw seconds since 1904 as stored in the file, before any conversion to local time.
    std::uint64_t HeaderTime;
    // The text as it stands in the file, zone included; parsing it is left to TryParseZonedDate.
    const char *CreationDate;
    const char *UserDataDate;
    const char *Make;
    const char *Model;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MovieCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MovieCase &row, std::ostream *out)
{
    *out << row.Name;
}

// "Canon " ends in a space, but the UserDataTexts row expects "Canon", so the reader has to trim
// it. kDay and kUdta are built at start-up in the order written, and must stay above the table
// that uses them.
const std::string kUdta =
    Box("udta", UserDataText(kDay, kZoned) + UserDataText("\xA9mak", "Canon ") + UserDataText("\xA9mod", "EOS R6"));

// HeaderVersion1 adds 2^32 to the time, so a reader that kept just 32 bits would report
// kHeaderTime and fail. Byte strings with embedded zeros carry an explicit length, as a plain
// literal would end at the first zero. KeyCountLies announces 0xFFFFFFFF keys with room for one
// bare entry, and KeySizeZeroDoesNotLoop gives entries of size 0, which would hold a walk on the
// same spot.
const MovieCase kMovies[] = {
    {"HeaderVersion0", Movie(MovieHeader(0, kHeaderTime)), true, kHeaderTime, "", "", "", ""},
    {"HeaderVersion1", Movie(MovieHeader(1, kHeaderTime + (1ull << 32))), true, kHeaderTime + (1ull << 32), "", "", "",
     ""},
    {"AppleKeysQuickTimeMeta", Movie(MovieHeader(0, kHeaderTime) + AppleKeys(false)), true, kHeaderTime, kZoned, "",
     "Apple", "iPhone 12"},
    {"AppleKeysFullBoxMeta", Movie(AppleKeys(true) + MovieHeader(0, kHeaderTime)), true, kHeaderTime, kZoned, "",
     "Apple", "iPhone 12"},
    {"UserDataTexts", Movie(MovieHeader(0, kHeaderTime) + kUdta), true, kHeaderTime, "", kZoned, "Canon", "EOS R6"},
    {"UserDataItemList",
     Movie(MovieHeader(0, 0)
           + Box("udta", Box("meta", Box("ilst", Box(kDay, Box("data", std::string(8, '\0') + kZoned)))))),
     true, 0, "", kZoned, "", ""},
    {"KeysBeforeUserDataKeepTheirCamera", Movie(AppleKeys(false) + kUdta), true, 0, kZoned, kZoned, "Apple",
     "iPhone 12"},
    {"LargeSizeMovieBox", Box("ftyp", "isom") + LargeBox("moov", MovieHeader(0, kHeaderTime)), true, kHeaderTime, "",
     "", "", ""},
    {"MovieAfterMediaData", Movie(MovieHeader(1, kHeaderTime), true, 200000), true, kHeaderTime, "", "", "", ""},
    {"QuickTimeWithoutFileType", Box("wide", "") + Box("mdat", "xx") + Box("moov", MovieHeader(0, kHeaderTime)), true,
     kHeaderTime, "", "", "", ""},
    {"SizeZeroRunsToTheEnd", Box("ftyp", "isom") + std::string("\0\0\0\0moov", 8) + MovieHeader(0, kHeaderTime), true,
     kHeaderTime, "", "", "", ""},
    // Faults a file can carry: each ends the walk where it lies, never outside the file.
    {"MediaDataLongerThanTheFile",
     Box("ftyp", "isom") + std::string("\x7F\xFF\xFF\xF0mdat", 8) + Box("moov", MovieHeader(0, kHeaderTime)), false, 0,
     "", "", "", ""},
    {"BoxSmallerThanItsHeader", Box("ftyp", "isom") + std::string("\0\0\0\4free", 8) + Box("moov", MovieHeader(0, 1)),
     false, 0, "", "", "", ""},
    {"LargeSizeBelowItsHeader",
     Box("ftyp", "isom") + std::string("\0\0\0\1moov\0\0\0\0\0\0\0\x08", 16) + MovieHeader(0, 1), false, 0, "", "", "",
     ""},
    {"ChildLongerThanTheMovieBox", Movie(std::string("\0\0\1\0mvhd", 8) + MovieHeader(0, kHeaderTime).substr(8)), true,
     0, "", "", "", ""},
    {"KeyCountLies",
     Movie(Box("meta",
               Box("keys", std::string(4, '\0') + std::string("\xFF\xFF\xFF\xFF", 4) + std::string("\0\0\0\x08mdta", 8))
                   + Box("ilst", ""))),
     true, 0, "", "", "", ""},
    {"KeySizeZeroDoesNotLoop",
     Movie(Box("meta", Box("keys", std::string(4, '\0') + std::string("\0\0\0\x02", 4) + std::string(8, '\0'))
                           + Box("ilst", ""))),
     true, 0, "", "", "", ""},
    {"HeaderTooShortForItsFields", Movie(Box("mvhd", std::string(4, '\0') + "\xD9\x40\x00\x05" + std::string(4, '\0'))),
     true, 0, "", "", "", ""},
};

// Shared by two tests, so a new row in kMovies is checked both whole and at its cuts.
class MovieBoxes : public ::testing::TestWithParam<MovieCase> {};

TEST_P(MovieBoxes, ReadsTheDatesAndCameraWhereTheyLie)
{
    const MovieCase &row = GetParam();
    TMovieReader reader;
    ASSERT_TRUE(ReadMovie(reader, row.File));
    // The handle must be closed even when the walk stopped early at a damaged box.
    EXPECT_FALSE(reader.File.IsOpen());
    EXPECT_EQ(reader.MovieFound, row.MovieFound);
    EXPECT_EQ(reader.HeaderTime, row.HeaderTime);
    EXPECT_EQ(reader.CreationDate, row.CreationDate);
    EXPECT_EQ(reader.UserDataDate, row.UserDataDate);
    EXPECT_EQ(reader.Make, row.Make);
    EXPECT_EQ(reader.Model, row.Model);
}

TEST_P(MovieBoxes, SurvivesEveryCutAndNeverReadsAPartialValue)
{
    const MovieCase &row = GetParam();
    TMovieReader reader;
    // Each cut writes a new file. Small files are cut at every byte, while MovieAfterMediaData,
    // with its 200000 bytes of media, is cut every 997 bytes, which makes some two hundred files.
    const std::size_t step = row.File.size() > 4096 ? 997 : 1;
    for (std::size_t length = 0; length < row.File.size(); length += step) {
        // A cut file still counts as read, even at length 0; the reader just finds less in it.
        ASSERT_TRUE(ReadMovie(reader, row.File.substr(0, length)));
        EXPECT_FALSE(reader.File.IsOpen());
        // An empty date is fine while its box is incomplete, but a prefix such as "2019-07-01T21"
        // is not.
        if (!reader.CreationDate.empty()) {
            EXPECT_EQ(reader.CreationDate, row.CreationDate) << "cut at " << length;
        }
        // In rows that expect 0, a nonzero time at any tested cut fails here too.
        if (reader.HeaderTime != 0) {
            EXPECT_EQ(reader.HeaderTime, row.HeaderTime) << "cut at " << length;
        }
    }
}

// GoogleTest builds the test names from these, so each row's Name must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, MovieBoxes, ::testing::ValuesIn(kMovies),
                         [](const ::testing::TestParamInfo<MovieCase> &info) { return std::string(info.param.Name); });

TEST(MovieBoxesAlone, SeeksOverMediaDataBeyondTwoGibibytes)
{
    // A sparse file: 3 GiB of media data that is never written, and so never read, then the
    // movie box.
    const TempFolder temp;
    // 3221225472 bytes, more than a signed 32-bit offset can hold (2147483647).
    const std::uint64_t mediaBytes = 3ull << 30;
    // A size field of 1 announces that the real size follows the type as a 64-bit number.
    std::string head = Box("ftyp", "isom") + std::string("\0\0\0\1mdat", 8);
    // Writes that size as eight bytes, highest first. It counts the box's own header too: 4 bytes
    // of size, 4 of type and 8 of large size make the 16, so the value is 0xC0000010.
    for (int shift = 56; shift >= 0; shift -= 8)
        head += char((mediaBytes + 16) >> shift & 0xFF);
    const std::string moov = Box("moov", MovieHeader(0, kHeaderTime));
    const std::string path = temp.Write("long.mp4", head);
    const int handle = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(handle, 0);
    // The head already includes the 16 header bytes of the media box, so adding the media bytes
    // alone lands exactly on its end.
    const off_t moovAt = off_t(head.size() + mediaBytes);
    // Writing past the end extends the file and leaves a hole. The result is kept in a variable so
    // that the handle is closed before the assertion, which leaves the test on failure.
    const bool written = ::pwrite(handle, moov.data(), moov.size(), moovAt) == ssize_t(moov.size());
    ::close(handle);
    ASSERT_TRUE(written);
    TMovieReader reader;
    ASSERT_TRUE(reader.ReadFromFile(path));
    EXPECT_EQ(reader.HeaderTime, kHeaderTime);
}

// The counterpart to the cut files: false is the answer when there is no file to open.
TEST(MovieBoxesAlone, AMissingFileIsNotRead)
{
    TMovieReader reader;
    EXPECT_FALSE(reader.ReadFromFile("/nonexistent/clip.mov"));
}

// Gives "none" for a time that is refused, so one string comparison covers both the verdict and
// the value.
std::string LocalText(std::uint64_t headerTime)
{
    TDateTime value = 0;
    if (!TryMovieTimeToLocal(headerTime, value))
        return "none";
    return FormatDateTime("YYYY-MM-DD HH:MM:SS", value);
}

TEST(MovieHeaderTime, IsUtcShownInLocalTimeWithTheDaylightSavingRuleOfThatMoment)
{
    {
        // China: UTC+8 all year.
        const TimeZoneScope zone("CST-8");
        // In a POSIX zone string the sign is reversed: CST-8 lies eight hours ahead of UTC, so
        // 13:05:09 becomes 21:05:09.
        EXPECT_EQ(LocalText(kHeaderTime), "2019-07-01 21:05:09");
    }
    {
        // Central Europe: the clocks went from 02:00 to 03:00 at 01:00 UTC on 31 March 2019
        // and back from 03:00 to 02:00 at 01:00 UTC on 27 October 2019.
        const TimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
        // M3.5.0 and M10.5.0 in the zone string mean the last Sunday of March and of October. The
        // offset must be the one in force at the converted moment, not today's.
        EXPECT_EQ(LocalText(3636837000), "2019-03-31 01:30:00"); // 00:30 UTC, winter time
        // One hour after the time above, yet the local clock shows two hours more.
        EXPECT_EQ(LocalText(3636840600), "2019-03-31 03:30:00"); // 01:30 UTC, summer time
        EXPECT_EQ(LocalText(3654981000), "2019-10-27 02:30:00"); // 00:30 UTC, summer time
        // Two moments an hour apart give the same text, so a local time cannot be turned back into
        // a single UTC time.
        EXPECT_EQ(LocalText(3654984600), "2019-10-27 02:30:00"); // 01:30 UTC, winter time again
        EXPECT_EQ(LocalText(kHeaderTime), "2019-07-01 15:05:09");
    }
}

TEST(MovieHeaderTime, ZeroAndTheUnixEpochAreNoDate)
{
    const TimeZoneScope zone("UTC0");
    EXPECT_EQ(LocalText(0), "none");
    // 2082844800 is the number of seconds from 1904 to 1970, so this is the Unix epoch itself. One
    // second more, below, is the first time accepted.
    EXPECT_EQ(LocalText(2082844800), "none");
    // The largest value the field can hold must be refused rather than overflow into some date.
    EXPECT_EQ(LocalText(~std::uint64_t(0)), "none");
    EXPECT_EQ(LocalText(2082844801), "1970-01-01 00:00:01");
}

TEST(ZonedDate, TakesTheWallClockTimeOnlyWithANumericOffset)
{
    // The offset has to be there but is not applied: +0800 and -05:00 both give 21:05:09. A "Z" is
    // refused because it tells the UTC time and not the clock at the place of shooting.
    const struct {
        const char *Text;
        const char *Expected;
    } cases[] = {
        {"2019-07-01T21:05:09+0800", "2019-07-01 21:05:09"},
        {"2019-07-01T21:05:09-05:00", "2019-07-01 21:05:09"},
        {"2019-07-01T21:05:09.123+0200", "2019-07-01 21:05:09"},
        {"2019-07-01T21:05:09Z", "none"},
        {"2019-07-01T21:05:09", "none"},
        {"2019-07-01", "none"},
        {"2019-02-30T21:05:09+0800", "none"},
        {"2019-07-01T21:05:09+0800x", "none"},
        {"", "none"},
    };
    for (const auto &row : cases) {
        TDateTime value = 0;
        const std::string shown =
            TryParseZonedDate(row.Text, value) ? FormatDateTime("YYYY-MM-DD HH:MM:SS", value) : "none";
        EXPECT_EQ(shown, row.Expected) << row.Text;
    }
}

// Which of a video's dates names it: a zone-bearing date (Apple's keys, then the user data's
// "©day", then its "date") before the header's UTC time.
TEST(VideoRecord, TakesTheZonedDatesFirstThenTheHeaderTimeAsLocal)
{
    const TimeZoneScope zone("CST-8");
    // The "Z" makes this date unusable, so the rows that include it show that the choice moves on
    // to the next source.
    const std::string noZoneKeys = KeyedMeta({{"com.apple.quicktime.creationdate", "2019-07-01T13:05:09Z"}}, false);
    // Where a zoned date should win, a header, if there is one, is set an hour earlier and would
    // read 20:05:09 in this zone. The sources thus give different dates, and a wrong choice shows
    // in the text as well as in Origin.
    const struct {
        const char *Name;
        std::string File;
        TShotDateOrigin Origin;
        const char *Date;
        const char *Camera;
    } cases[] = {
        {"keys", Movie(MovieHeader(0, kHeaderTime - 3600) + AppleKeys(false) + kUdta), TShotDateOrigin::soMovieKeys,
         "2019-07-01 21:05:09", "Apple iPhone 12"},
        {"user data",
         Movie(MovieHeader(0, kHeaderTime - 3600) + noZoneKeys
               + Box("udta", UserDataText(kDay, "2019-07-01T22:05:09+0900"))),
         TShotDateOrigin::soMovieUserData, "2019-07-01 22:05:09", ""},
        // Phones that write the user-data "date" atom alone, its text without a length.
        {"date atom",
         Movie(MovieHeader(0, kHeaderTime - 3600) + noZoneKeys + Box("udta", Box("date", "2020-11-20T15:04:02+0100"))),
         TShotDateOrigin::soMovieUserData, "2020-11-20 15:04:02", ""},
        {"keys before date atom", Movie(AppleKeys(false) + Box("udta", Box("date", "2020-11-20T15:04:02+0100"))),
         TShotDateOrigin::soMovieKeys, "2019-07-01 21:05:09", "Apple iPhone 12"},
        {"header", Movie(MovieHeader(1, kHeaderTime) + noZoneKeys), TShotDateOrigin::soMovieHeader,
         "2019-07-01 21:05:09", ""},
    };
    const TempFolder temp;
    TRecordBuilder builder;
    for (const auto &row : cases) {
        std::unique_ptr<TFileInfo> record;
        // The upper-case extension must still be taken for a video.
        ASSERT_EQ(builder.Build(temp.Write(std::string(row.Name) + ".MOV", row.File), record), 1) << row.Name;
        EXPECT_EQ(record->Kind, TMediaKind::mkVideo);
        ASSERT_TRUE(record->HasExifDate) << row.Name;
        EXPECT_EQ(record->DateOrigin, row.Origin) << row.Name;
        EXPECT_EQ(FormatDateTime("YYYY-MM-DD HH:MM:SS", record->ExifDate), row.Date) << row.Name;
        // The "keys" row also holds a Canon camera in its user data, so this shows that the keys
        // win for the camera as well.
        EXPECT_EQ(record->CameraName(), row.Camera) << row.Name;
    }
    // No date at all: listed without a shooting date, as a photo without EXIF data.
    std::unique_ptr<TFileInfo> record;
    // A header time of 0 means no date, but the record is still built.
    ASSERT_EQ(builder.Build(temp.Write("none.mp4", Movie(MovieHeader(0, 0))), record), 1);
    EXPECT_FALSE(record->HasExifDate);
    EXPECT_EQ(record->Kind, TMediaKind::mkVideo);
}

} // namespace
