// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the EXIF segment, walking the two directories, and what a failure leaves behind.
#include "ExifProbe.h"
#include "JpegBuilder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using ByteOrder = JpegBuilder::ByteOrder;

constexpr const char *kShot = "2008:09:11 14:05:09";

// The result becomes part of a test name, where GoogleTest takes only letters, digits and
// underscores.
std::string OrderName(ByteOrder order)
{
    return order == ByteOrder::Big ? "BigEndian" : "LittleEndian";
}

// --- Where the EXIF segment lies -------------------------------------------------------------

struct LayoutCase {
    // Becomes the first part of the test's name, so it has to be unique within the table and free
    // of spaces and punctuation.
    const char *Name;
    std::function<void(JpegBuilder &)> Before; // what precedes the EXIF segment
    // False does not mean that the read fails: it still succeeds, but reports no segment and
    // leaves the fields empty or 0.
    bool Found;
};

// GoogleTest finds this overload by the argument's type. Without it a failing case would be shown
// as a dump of the row's bytes.
void PrintTo(const LayoutCase &row, std::ostream *out)
{
    *out << row.Name;
}

// Rows with true hold things the walk has to step over, rows with false things that end it before
// the EXIF segment. A segment's length field has 16 bits and so reaches 65535 at most, which is
// why the 64 KiB row needs two profiles: 60000 + 60000 lies well beyond 65536.
const LayoutCase kLayouts[] = {
    {"App1RightAfterStart", [](JpegBuilder &) {}, true},
    {"AfterApp0Of16", [](JpegBuilder &b) { b.App0(16); }, true},
    // Regression: only an APP0 of 16 bytes was stepped over; after any other segment the
    // marker was searched for at odd positions only, so these were missed.
    {"AfterApp0Of20", [](JpegBuilder &b) { b.App0(20); }, true},
    {"AfterApp0Of17AtAnEvenPosition", [](JpegBuilder &b) { b.App0(17); }, true},
    {"AfterIccProfileHoldingFFE1Bytes", [](JpegBuilder &b) { b.App0(16).IccProfile(3000); }, true},
    {"AfterXmpApp1", [](JpegBuilder &b) { b.Xmp(); }, true},
    {"AfterComment", [](JpegBuilder &b) { b.Comment("Processed with care"); }, true},
    {"AfterDuckyAndPhotoshopSegments",
     [](JpegBuilder &b) {
         // The lengths 15 and 14 are passed because the data holds zero bytes; a plain literal
         // would end at the first of them, after "Ducky".
         b.Segment(0xEC, std::string("Ducky\0\1\0\4\0\0\0\x3C\0\0", 15))
             .Segment(0xED, std::string("Photoshop 3.0\0", 14));
     },
     true},
    {"BeyondTheFirst64KiB", [](JpegBuilder &b) { b.IccProfile(60000).IccProfile(60000); }, true},
    {"AfterFillBytes", [](JpegBuilder &b) { b.RawBytes("\xFF\xFF\xFF"); }, true},
    {"AfterMarkersWithoutLength", [](JpegBuilder &b) { b.RawBytes("\xFF\xD0\xFF\x01"); }, true},
    {"AfterApp1WithShortLength", [](JpegBuilder &b) { b.Segment(0xE1, "Exif"); }, true},
    {"NotBehindStartOfScan", [](JpegBuilder &b) { b.Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)); },
     false},
    {"NotBehindEndOfImage", [](JpegBuilder &b) { b.RawBytes("\xFF\xD9"); }, false},
    {"NotBehindAByteThatIsNoMarker", [](JpegBuilder &b) { b.RawBytes(std::string(1, '\0')); }, false},
    {"NotBehindAStuffedZero", [](JpegBuilder &b) { b.RawBytes(std::string("\xFF\x00", 2)); }, false},
    {"NotBehindALengthBelowTwo", [](JpegBuilder &b) { b.RawBytes("\xFF\xE2\x00\x01"); }, false},
    {"NotBehindASegmentRunningPastTheEnd", [](JpegBuilder &b) { b.RawBytes("\xFF\xE2\xFF\xFF"); }, false},
    {"Within1000Steps",
     [](JpegBuilder &b) {
         // With 999 comments in front, the EXIF segment is the 1000th one, the last that the walk
         // still looks at.
         for (int i = 0; i < 999; ++i)
             b.Comment("c");
     },
     true},
    {"NotBeyond1000Steps",
     [](JpegBuilder &b) {
         // One comment more than in the row above: the comments use up the 1000 steps and the EXIF
         // segment would be the 1001st.
         for (int i = 0; i < 1000; ++i)
             b.Comment("c");
     },
     false},
};

class ExifSegmentSearch : public ::testing::TestWithParam<std::tuple<LayoutCase, ByteOrder>> {};

// Each layout runs in both byte orders. The same EXIF data is written for every row, so a
// difference in the result comes from what the row puts in front of it.
TEST_P(ExifSegmentSearch, FindsTheExifApp1OnlyByWalkingSegments)
{
    const auto &[row, order] = GetParam();
    JpegBuilder builder(order);
    row.Before(builder);
    builder.DateTimeOriginal(kShot).Iso(200).Model("PowerShot");
    TExif exif;
    // Asserted for the rows with Found false too: a file without a reachable EXIF segment is read
    // successfully, it just has no data.
    ASSERT_TRUE(ReadExifFromBytes(exif, builder.Bytes()));
    EXPECT_EQ(exif.ExifSegmentFound, row.Found);
    EXPECT_EQ(exif.DateTimeOriginal, row.Found ? kShot : "");
    EXPECT_EQ(exif.ISOSpeedRatings, row.Found ? 200 : 0);
    EXPECT_EQ(exif.Model, row.Found ? "PowerShot" : "");
    // Without a segment there is no byte order to compare with.
    if (row.Found) {
        EXPECT_EQ(exif.BigEndian, order == ByteOrder::Big);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExifSegmentSearch,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(ByteOrder::Little, ByteOrder::Big)),
                         [](const ::testing::TestParamInfo<ExifSegmentSearch::ParamType> &info) {
                             // Joins both parameters, as in "AfterComment_BigEndian"; the order
                             // has to be in the name, or the two runs of a layout would clash.
                             return std::string(std::get<0>(info.param).Name) + "_"
                                    + OrderName(std::get<1>(info.param));
                         });

TEST(ExifSegmentSearchAlone, TakesNeitherXmpNorAnUnknownApp1ForExif)
{
    // Regression: the first APP1 was walked as EXIF data whatever its identifier.
    TExif exif;
    ASSERT_TRUE(ReadExifFromBytes(exif, JpegBuilder().Xmp().WithoutExif().Picture(8, 8).Bytes()));
    EXPECT_FALSE(exif.ExifSegmentFound);
    // One letter differs from "Exif", and the length 6 keeps the two zero bytes. The ISO value
    // inside is well formed, so reading 100 would show that the identifier was not compared.
    ASSERT_TRUE(ReadExifFromBytes(exif, JpegBuilder().Identifier(std::string("Exig\0\0", 6)).Iso(100).Bytes()));
    EXPECT_FALSE(exif.ExifSegmentFound);
    EXPECT_EQ(exif.ISOSpeedRatings, 0);
}

TEST(ExifSegmentSearchAlone, ReadsAFileWithARealPictureAfterTheSegment)
{
    TExif exif;
    ASSERT_TRUE(ReadExifFromBytes(exif, JpegBuilder().App0().DateTimeOriginal(kShot).Picture(64, 48).Bytes()));
    EXPECT_EQ(exif.DateTimeOriginal, kShot);
}

// --- Directories -------------------------------------------------------------------------------

class ExifDirectory : public ::testing::TestWithParam<ByteOrder> {
protected:
    // GoogleTest creates a new fixture object for each test and parameter, so entries added in one
    // test do not reach the next.
    JpegBuilder Builder{GetParam()};
    TExif Exif;
    // The bytes are built at the moment of the call, so everything the file is to contain has to
    // be added to Builder first.
    bool Read() { return ReadExifFromBytes(Exif, Builder.Bytes()); }
};

TEST_P(ExifDirectory, FollowsIfd0WhereverItsOffsetPoints)
{
    // An odd offset, away from the usual 8 right behind the TIFF header: neither a fixed place nor
    // an even address may be assumed.
    Builder.Ifd0Offset(301).Model("E-M5").DateTimeOriginal(kShot);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "E-M5");
    EXPECT_EQ(Exif.DateTimeOriginal, kShot);
}

TEST_P(ExifDirectory, FollowsDirectoriesAndValuesBeyondTheBufferedHead)
{
    // Farther than a segment's 16-bit length can reach, so offsets have to be followed through the
    // file and not just within the APP1 segment.
    Builder.Ifd0Offset(200000).Model("far away").DateTimeOriginal(kShot).ApertureValue(28, 10);
    for (int i = 0; i < 400; ++i) // more entries than one read outside the head brings in
        Builder.Exif(0xC000, TiffValue::Long(std::uint32_t(i)));
    // Added after the 400 fillers, which take 400 x 12 = 4800 bytes, so that the ISO value is
    // found only if the walk carries on across several reads.
    Builder.Iso(1600);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "far away");
    EXPECT_EQ(Exif.DateTimeOriginal, kShot);
    EXPECT_EQ(Exif.ApertureValueText, "2.8");
    EXPECT_EQ(Exif.ISOSpeedRatings, 1600);
}

TEST_P(ExifDirectory, ReadsAnIfd0DeclaringNoEntriesUpToItsZeroTag)
{
    // Only the declared count is 0; the entries are still written. Finding the date shows that the
    // walk also got as far as the pointer to the sub-directory.
    Builder.Ifd0DeclaredCount(0).Model("D70").Software("Ver.1.00").DateTimeOriginal(kShot);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "D70");
    EXPECT_EQ(Exif.Software, "Ver.1.00");
    EXPECT_EQ(Exif.DateTimeOriginal, kShot);
}

TEST_P(ExifDirectory, EndsAtAnExifSubDirectoryDeclaringNoEntries)
{
    Builder.Model("D70").ExifDeclaredCount(0).DateTimeOriginal(kShot);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "D70");
    // The pointer was read, so the missing date comes from the sub-directory's count of 0. Unlike
    // in IFD0, that count is taken at its word.
    EXPECT_NE(Exif.ExifIFDPointer, 0u);
    EXPECT_EQ(Exif.DateTimeOriginal, "");
}

TEST_P(ExifDirectory, StopsIfd0AtAZeroTagSoTheSubDirectoryIsNotVisited)
{
    // The zero tag stands between Model and the later entries. The pointer to the sub-directory is
    // among those, so it stays 0 and the date is lost with it, yet the read counts as a success.
    Builder.Model("D70").Ifd0(0, TiffValue::Raw(0, 0, 0)).Software("never read").DateTimeOriginal(kShot);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "D70");
    EXPECT_EQ(Exif.Software, "");
    EXPECT_EQ(Exif.ExifIFDPointer, 0u);
    EXPECT_EQ(Exif.DateTimeOriginal, "");
}

TEST_P(ExifDirectory, LetsTheLastOccurrenceOfATagWin)
{
    // Checked in both directories, Model in IFD0 and ISO in the sub-directory: a repeated tag
    // simply overwrites the earlier value.
    Builder.Model("first").Model("second").Iso(100).Iso(800);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "second");
    EXPECT_EQ(Exif.ISOSpeedRatings, 800);
}

TEST_P(ExifDirectory, EmptiesOnlyTheValuesLyingPastTheEndOfTheFile)
{
    // 1 MiB, far beyond this small file but well below 2^31, where a position is handled
    // differently (see the next test). The values below take 8 bytes or more, so they cannot sit
    // in the entry itself and their position has to be followed.
    constexpr std::uint32_t kFarAway = 0x100000;
    Builder.Ifd0(ExifTag::Model, TiffValue::Raw(2, 20, kFarAway))
        .Ifd0(ExifTag::XResolution, TiffValue::Raw(5, 1, kFarAway))
        .Exif(ExifTag::ExposureTime, TiffValue::Raw(5, 1, kFarAway))
        .Exif(ExifTag::ApertureValue, TiffValue::Raw(5, 1, kFarAway))
        .Exif(ExifTag::ShutterSpeedValue, TiffValue::Raw(10, 1, kFarAway))
        .DateTimeOriginal(kShot);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Model, "");
    EXPECT_EQ(Exif.XResolution, 0u);
    // The failure values differ by field: the exposure time keeps its unit without a number, the
    // aperture is empty, and the shutter speed reads as it would for an exponent of 0, since 2^0 =
    // 1.
    EXPECT_EQ(Exif.ExposureTimeText, " seconds");
    EXPECT_EQ(Exif.ApertureValueText, "");
    EXPECT_EQ(Exif.ShutterSpeedValueText, "1/1 seconds");
    EXPECT_EQ(Exif.DateTimeOriginal, kShot);
}

TEST_P(ExifDirectory, EndsTheWalkAtAValuePositionOf2To31)
{
    // One more than the largest signed 32-bit number. Such a position ends the walk and fails the
    // read, while one that is merely past the end of the file costs just its own value.
    const std::uint32_t tooFar = 0x80000000u;
    Builder.Model("kept").Ifd0(ExifTag::Software, TiffValue::Raw(2, 20, tooFar)).DateTimeOriginal(kShot);
    EXPECT_FALSE(Read());
    EXPECT_TRUE(Exif.ExifSegmentFound);
    // Entries before the bad one keep their values. The date is empty because the walk stopped
    // before the sub-directory was visited.
    EXPECT_EQ(Exif.Model, "kept");
    EXPECT_EQ(Exif.DateTimeOriginal, "");
}

TEST_P(ExifDirectory, OnlyEmptiesTheShutterSpeedAtAValuePositionOf2To31)
{
    // The exception to the test above: for this tag the walk goes on and the read succeeds. The
    // text is empty here, not "1/1 seconds" as for a position past the end of the file.
    Builder.Exif(ExifTag::ShutterSpeedValue, TiffValue::Raw(10, 1, 0x80000000u)).DateTimeOriginal(kShot);
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.ShutterSpeedValueText, "");
    EXPECT_EQ(Exif.DateTimeOriginal, kShot);
}

TEST_P(ExifDirectory, WrapsValuePositionsModulo2To32)
{
    // An offset of 2^32 - base points at the first bytes of the file: FF D8 FF E1.
    const auto base = std::uint32_t(Builder.Layout().TiffBase);
    // With a base of 12 the offset is 0xFFFFFFF4, and 12 + 0xFFFFFFF4 wraps to 0. So a position is
    // judged after the addition, and a huge offset alone is no failure. Five bytes are asked for
    // but four expected: the fifth is the high byte of the APP1 length, which is 0 in a segment
    // under 256 bytes.
    Builder.Ifd0(ExifTag::Make, TiffValue::Raw(2, 5, 0u - base));
    ASSERT_TRUE(Read());
    EXPECT_EQ(Exif.Make, "\xFF\xD8\xFF\xE1");
}

TEST_P(ExifDirectory, FailsWhenTheSubDirectoryLiesPastTheEnd)
{
    // 65536 lies past the end of this small file. A directory that cannot be read fails the whole
    // read, unlike a value out of reach, but what IFD0 gave before is kept.
    Builder.Model("kept").Ifd0(ExifTag::ExifIFDPointer, TiffValue::Long(0x10000));
    EXPECT_FALSE(Read());
    EXPECT_TRUE(Exif.ExifSegmentFound);
    EXPECT_EQ(Exif.Model, "kept");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifDirectory, ::testing::Values(ByteOrder::Little, ByteOrder::Big),
                         [](const ::testing::TestParamInfo<ByteOrder> &info) { return OrderName(info.param); });

// --- Truncation --------------------------------------------------------------------------------

JpegBuilder RichFile(ByteOrder order)
{
    // Mixes text, short, rational, signed and undefined values. "abc" with its closing zero fills
    // the entry's four bytes exactly, while longer values lie outside their entry, so the cuts hit
    // both kinds.
    JpegBuilder b(order);
    b.App0(16)
        .IccProfile(200)
        .Ifd0(ExifTag::Make, TiffValue::Ascii("Canon"))
        .Model("Canon EOS 40D")
        .Ifd0(ExifTag::Orientation, TiffValue::Short(6))
        .Ifd0(ExifTag::XResolution, TiffValue::Rational(72, 1))
        .Software("abc")
        .ExposureTime(1, 160)
        .Exif(ExifTag::FNumber, TiffValue::Rational(71, 10))
        .Iso(400)
        .DateTimeOriginal(kShot)
        .ShutterSpeedValue(-2, 1)
        .ApertureValue(297, 100)
        .Flash(25)
        .Exif(ExifTag::PixelXDimension, TiffValue::Short(640))
        .Exif(ExifTag::UserComment, TiffValue::Undefined(std::string("ASCII\0\0\0hi", 10)));
    return b;
}

class ExifTruncation : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(ExifTruncation, CutAtEveryLengthGivesTheDocumentedOutcome)
{
    const JpegBuilder builder = RichFile(GetParam());
    const std::string whole = builder.Bytes();
    const JpegLayout layout = builder.Layout();
    TExif exif;
    ASSERT_TRUE(ReadExifFromBytes(exif, whole));
    // The two snapshots give the permitted values per field: as read from the whole file, and as
    // in an object that has read nothing.
    const auto complete = ExifFields(exif);
    TExif blank;
    const auto cleared = ExifFields(blank);

    TempFolder folder;
    // Runs up to and including the full size, so the last round reads the uncut file.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const bool result = exif.ReadFromFile(folder.Write("cut.jpg", whole.substr(0, cut)));
        EXPECT_FALSE(exif.ImageFile.IsOpen());
        // Too short for the start-of-image marker; then no EXIF segment before the file
        // ends; then a structure that cannot be read; then whole structures.
        const bool expected = cut >= 2 && (cut < layout.ExifMarker + 10 || cut >= layout.StructureEnd);
        // The 10 is the marker (2), the length (2) and the identifier (6). Cuts of 0 and 1 fail,
        // from 2 up to the identifier's last byte the file merely has no EXIF data, then reads
        // fail until StructureEnd. Beyond that only values can be missing, which is no failure.
        ASSERT_EQ(result, expected);
        ASSERT_EQ(exif.ExifSegmentFound, cut >= layout.ExifMarker + 10);
        const auto fields = ExifFields(exif);
        // The three lists are compared by index, so ExifFields has to give the same fields in the
        // same order for each object.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string &value = fields[i].second;
            // A value cut off reads as its reader's failure value.
            const bool allowed = value == complete[i].second || value == cleared[i].second || value == " seconds"
                                 || value == "1/1 seconds";
            // A half-read text such as "Canon EO" is in none of the permitted sets and fails here.
            EXPECT_TRUE(allowed) << fields[i].first << " = \"" << value << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifTruncation, ::testing::Values(ByteOrder::Little, ByteOrder::Big),
                         [](const ::testing::TestParamInfo<ByteOrder> &info) { return OrderName(info.param); });

// --- Files --------------------------------------------------------------------------------------

class ExifFile : public ::testing::Test {
protected:
    TempFolder Folder;
    TExif Exif;
    // Members are initialised in the order of their declaration, and this one writes into Folder,
    // so it has to stay below it.
    std::string Dated = Folder.Write("dated.jpg", JpegBuilder().DateTimeOriginal(kShot).Model("X100").Bytes());
};

TEST_F(ExifFile, ClearsTheFieldsOfThePreviousFile)
{
    ASSERT_TRUE(Exif.ReadFromFile(Dated));
    // This file has no date and no model, so anything found in those fields would be left over
    // from the first one.
    ASSERT_TRUE(Exif.ReadFromFile(Folder.Write("plain.jpg", JpegBuilder().Iso(100).Bytes())));
    EXPECT_EQ(Exif.DateTimeOriginal, "");
    EXPECT_EQ(Exif.Model, "");
    EXPECT_EQ(Exif.ISOSpeedRatings, 100);
}

TEST_F(ExifFile, KeepsThePreviousFieldsWhenTheFileDoesNotExist)
{
    ASSERT_TRUE(Exif.ReadFromFile(Dated));
    const auto before = ExifFields(Exif);
    // A path that is no file is turned down before the fields are cleared, so the caller keeps
    // what it had.
    EXPECT_FALSE(Exif.ReadFromFile(Folder.Dir() + "missing.jpg"));
    EXPECT_EQ(ExifFields(Exif), before);
    // A folder is no file either.
    std::filesystem::create_directory(Folder.Path() / "folder.jpg");
    EXPECT_FALSE(Exif.ReadFromFile(Folder.Dir() + "folder.jpg"));
    EXPECT_EQ(ExifFields(Exif), before);
}

TEST_F(ExifFile, ClearsTheFieldsWhenTheFileCannotBeRead)
{
    ASSERT_TRUE(Exif.ReadFromFile(Dated));
    // A named pipe must neither block the reader nor be read as a photo.
    const std::string pipe = Folder.Dir() + "pipe.jpg";
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(Exif.ReadFromFile(pipe));
    // Unlike a missing path, one that exists but cannot be read leaves the object like a new one.
    EXPECT_EQ(ExifFields(Exif), ExifFields(TExif()));
    EXPECT_FALSE(Exif.ImageFile.IsOpen());
}

TEST_F(ExifFile, ClearsTheFieldsWhenAccessIsDenied)
{
    // Permission bits do not stop root, so the read would succeed and the expectation below would
    // fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ASSERT_TRUE(Exif.ReadFromFile(Dated));
    std::filesystem::permissions(Dated, std::filesystem::perms::none);
    EXPECT_FALSE(Exif.ReadFromFile(Dated));
    EXPECT_EQ(ExifFields(Exif), ExifFields(TExif()));
}

TEST_F(ExifFile, ReadsFilesThatAreNoJpegAsHavingNoExif)
{
    EXPECT_TRUE(Exif.ReadFromFile(Folder.Write("a.gif", "GIF89a\x01\x00\x01\x00")));
    EXPECT_FALSE(Exif.ExifSegmentFound);
    // Two bytes are the shortest input that counts as readable, matching the cut of 2 in the
    // truncation test; the empty file below fails.
    EXPECT_TRUE(Exif.ReadFromFile(Folder.Write("bare.jpg", "\xFF\xD8")));
    EXPECT_FALSE(Exif.ExifSegmentFound);
    EXPECT_FALSE(Exif.ReadFromFile(Folder.Write("empty.jpg", "")));
    EXPECT_FALSE(Exif.ImageFile.IsOpen());
}

} // namespace
