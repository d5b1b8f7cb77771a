// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF data of RAW and HEIF photos: each container in both byte orders, the files that
// only look like one, every cut of a good file, every RAW extension the scan takes, and where
// the embedded previews lie.
#include "base/PhotoExtensions.h"
#include "core/TRecordBuilder.h"

#include "ExifProbe.h"
#include "HeifFixture.h"
#include "JpegBuilder.h"
#include "PhotoContainers.h"
#include "TempFolder.h"
#include "TimeZoneScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

using namespace PhotoContainers;
using ByteOrder = JpegBuilder::ByteOrder;

constexpr const char *kShot = "2021:06:30 18:45:12";

// IFD0 with the camera, the EXIF sub-directory with the date and ISO.
JpegBuilder Camera(ByteOrder order)
{
    return std::move(JpegBuilder(order).Model("X-T4").DateTimeOriginal(kShot).Iso(640));
}

struct ContainerCase {
    const char *Name;
    std::function<std::string(ByteOrder)> File;
};

void PrintTo(const ContainerCase &row, std::ostream *out)
{
    *out << row.Name;
}

const ContainerCase kContainers[] = {
    {"TiffAtStart", [](ByteOrder o) { return TiffAtStart(Camera(o)); }},
    {"OlympusMagic", [](ByteOrder o) { return TiffAtStart(Camera(o), TiffMagic::Olympus); }},
    {"PanasonicMagic", [](ByteOrder o) { return TiffAtStart(Camera(o), TiffMagic::Panasonic); }},
    {"HeifExifItemInMdat", [](ByteOrder o) { return Heif(Camera(o).Tiff()); }},
    {"HeifExifItemInIdat", [](ByteOrder o) { return Heif(Camera(o).Tiff(), true); }},
    {"Cr3CanonBoxes",
     [](ByteOrder o) {
         // CMT2's first directory is the EXIF sub-directory itself.
         return Cr3(JpegBuilder(o).Model("X-T4").Tiff(),
                    JpegBuilder(o).Ifd0(0x9003, TiffValue::Ascii(kShot)).Ifd0(0x8827, TiffValue::Short(640)).Tiff(),
                    SmallJpeg(16, 16));
     }},
    {"RafEmbeddedJpeg", [](ByteOrder o) { return Raf(Camera(o).Picture(16, 16).Bytes()); }},
    {"MrwTiffBlock", [](ByteOrder o) { return Mrw(Camera(o).Tiff()); }},
};

class ExifContainer : public ::testing::TestWithParam<std::tuple<ContainerCase, ByteOrder>> {};

TEST_P(ExifContainer, ReadsTheDateAndSummaryAsFromAJpeg)
{
    const auto &[row, order] = GetParam();
    TExif exif;
    ASSERT_TRUE(ReadExifFromBytes(exif, row.File(order)));
    EXPECT_TRUE(exif.ExifSegmentFound);
    EXPECT_EQ(exif.DateTimeOriginal, kShot);
    EXPECT_EQ(exif.Model, "X-T4");
    EXPECT_EQ(exif.ISOSpeedRatings, 640);
    EXPECT_EQ(exif.BigEndian, order == ByteOrder::Big);
}

TEST_P(ExifContainer, SurvivesEveryCutAndNeverFindsADateThatWasCutOff)
{
    const auto &[row, order] = GetParam();
    const std::string file = row.File(order);
    TExif exif;
    for (std::size_t length = 0; length < file.size(); ++length) {
        ReadExifFromBytes(exif, file.substr(0, length));
        EXPECT_FALSE(exif.ImageFile.IsOpen());
        if (!exif.DateTimeOriginal.empty()) {
            EXPECT_EQ(exif.DateTimeOriginal, kShot) << "cut at " << length;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, ExifContainer,
                         ::testing::Combine(::testing::ValuesIn(kContainers),
                                            ::testing::Values(ByteOrder::Little, ByteOrder::Big)),
                         [](const ::testing::TestParamInfo<ExifContainer::ParamType> &info) {
                             return std::string(std::get<0>(info.param).Name)
                                    + (std::get<1>(info.param) == ByteOrder::Big ? "_BigEndian" : "_LittleEndian");
                         });

// Sigma's X3F keeps its camera and its clock (seconds since 1970, the wall-clock time written
// as if it were UTC) in a property list; exiftool gives this file's date as below in any zone.
const std::string kSigma =
    X3f({{"CAMMANUF", "SIGMA"}, {"CAMMODEL", "SIGMA SD14"}, {"ISO", "100"}, {"TIME", "1182868235"}});

TEST(ExifContainerAlone, ReadsTheMakeModelAndClockOfAnX3fPropertyList)
{
    const TimeZoneScope zone("CST-8");
    TExif exif;
    ASSERT_TRUE(ReadExifFromBytes(exif, kSigma));
    EXPECT_TRUE(exif.ExifSegmentFound);
    EXPECT_EQ(exif.DateTimeOriginal, "2007:06:26 14:30:35");
    EXPECT_EQ(exif.Make, "SIGMA");
    EXPECT_EQ(exif.Model, "SIGMA SD14");
    for (std::size_t length = 0; length < kSigma.size(); ++length) {
        ReadExifFromBytes(exif, kSigma.substr(0, length));
        EXPECT_TRUE(exif.DateTimeOriginal.empty()) << "cut at " << length; // the directory is at the end
    }
    // A clock that is no number gives no date; an empty list, nothing (found by fuzzing: a
    // read of no bytes into no buffer).
    ASSERT_TRUE(ReadExifFromBytes(exif, X3f({{"TIME", "12x"}})));
    EXPECT_TRUE(exif.DateTimeOriginal.empty());
    ASSERT_TRUE(ReadExifFromBytes(exif, X3f({})));
    EXPECT_TRUE(exif.ExifSegmentFound);
    EXPECT_TRUE(exif.DateTimeOriginal.empty());
}

// Every RAW extension the scan takes, in a file laid out as its cameras write it (the byte
// order they use, the marks after the TIFF header): each is listed with its shooting date.
TEST(RawFamilies, EveryRawExtensionTheScanTakesIsDated)
{
    const auto tiff = [](ByteOrder order, TiffMagic magic = TiffMagic::Tiff,
                         const std::vector<std::pair<std::size_t, std::string>> &placed = {}) {
        return [=] {
            JpegBuilder camera = Camera(order);
            if (!placed.empty())
                camera.Ifd0Offset(16);
            return TiffAtStart(camera, magic, placed);
        };
    };
    const std::map<std::string, std::function<std::string()>> files = {
        {".dng", tiff(ByteOrder::Little)},
        {".cr2", tiff(ByteOrder::Little, TiffMagic::Tiff, {{8, std::string("CR\2\0\0\0\0\0", 8)}})},
        {".nef", tiff(ByteOrder::Big)},
        {".nrw", tiff(ByteOrder::Little)},
        {".arw", tiff(ByteOrder::Little)},
        {".sr2", tiff(ByteOrder::Little)},
        {".srf", tiff(ByteOrder::Little)},
        {".orf", tiff(ByteOrder::Little, TiffMagic::Olympus)},
        {".rw2", tiff(ByteOrder::Little, TiffMagic::Panasonic)},
        {".pef", tiff(ByteOrder::Big)},
        {".srw", tiff(ByteOrder::Little)},
        {".erf", tiff(ByteOrder::Little)},
        {".3fr", tiff(ByteOrder::Little)},
        // Phase One's own directory ("IIII") follows the TIFF header.
        {".iiq", tiff(ByteOrder::Little, TiffMagic::Tiff, {{8, "IIII"}})},
        {".mos", tiff(ByteOrder::Big)},
        {".tif", tiff(ByteOrder::Big)},
        {".tiff", tiff(ByteOrder::Little)},
        {".raf", [] { return Raf(Camera(ByteOrder::Big).Picture(16, 16).Bytes()); }},
        {".cr3",
         [] {
             return Cr3(JpegBuilder(ByteOrder::Little).Model("X-T4").Tiff(),
                        JpegBuilder(ByteOrder::Little).Ifd0(0x9003, TiffValue::Ascii(kShot)).Tiff());
         }},
        {".mrw", [] { return Mrw(Camera(ByteOrder::Big).Tiff()); }},
        {".x3f", [] { return kSigma; }},
    };
    for (const std::string &ext : ExtensionsOf(TExtensionFamily::efRaw))
        EXPECT_EQ(files.count(ext), 1u) << ext << " has no fixture";
    const TempFolder temp;
    TRecordBuilder builder;
    for (const auto &[ext, file] : files) {
        EXPECT_TRUE(IsPhotoExtension(ext)) << ext;
        std::unique_ptr<TFileInfo> record;
        ASSERT_EQ(builder.Build(temp.Write("photo" + ext, file()), record), 1) << ext;
        EXPECT_TRUE(record->HasExifDate) << ext;
        EXPECT_EQ(record->OriginalDate, ext == ".x3f" ? "2007:06:26 14:30:35" : kShot) << ext;
    }
}

// The "Exif" item as libheif itself lays it out, not only as the fixtures above do.
TEST(ExifContainerAlone, ReadsTheExifItemOfAHeifThatLibheifWrote)
{
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const std::string heif = EncodeHeif(64, 64, Camera(order).Tiff());
        if (heif.empty())
            GTEST_SKIP() << "libheif has no encoder here";
        TExif exif;
        ASSERT_TRUE(ReadExifFromBytes(exif, heif));
        EXPECT_EQ(exif.DateTimeOriginal, kShot);
        EXPECT_EQ(exif.ISOSpeedRatings, 640);
        EXPECT_EQ(exif.BigEndian, order == ByteOrder::Big);
    }
}

// Files that look like a container but give no EXIF data; each is read without an error.
struct NoExifCase {
    const char *Name;
    std::function<std::string()> File;
};

void PrintTo(const NoExifCase &row, std::ostream *out)
{
    *out << row.Name;
}

std::string WithByte(std::string file, std::size_t at, char value)
{
    file[at] = value;
    return file;
}

const NoExifCase kNoExif[] = {
    {"BigTiffMagic", [] { return WithByte(TiffAtStart(Camera(ByteOrder::Little)), 2, 43); }},
    {"MixedByteOrderMark", [] { return WithByte(TiffAtStart(Camera(ByteOrder::Little)), 1, 'M'); }},
    {"HeifWithoutExifItem", [] { return Heif(Camera(ByteOrder::Little).Tiff(), false, false); }},
    {"HeifItemPastTheEnd",
     [] {
         const std::string file = Heif(Camera(ByteOrder::Little).Tiff());
         return file.substr(0, file.size() - 1);
     }},
    {"HeifBoxSizeBelowItsHeader", [] { return WithByte(Heif(Camera(ByteOrder::Little).Tiff()), 27, 4); }},
    {"Cr3WithoutCanonBox", [] { return Box("ftyp", "crx ") + Box("moov", Box("trak", "")); }},
    {"RafJpegPastTheEnd", [] { return WithByte(Raf(Camera(ByteOrder::Little).Bytes()), 84, '\x7F'); }},
    {"RafMagicWithoutHeader", [] { return std::string("FUJIFILMCCD-RAW "); }},
    // Regression: extents whose fields are all zero bytes wide were walked by their count
    // alone, 65535 x 65535 steps.
    {"HeifLocationTableOfEmptyExtents",
     [] {
         std::string items;
         for (int i = 0; i < 0xFFFF; ++i)
             items += std::string("\0\x01\0\0\0\0\xFF\xFF", 8); // item 1, method 0, no reference, 65535 extents
         const std::string infe = FullBox("infe", 2, std::string("\0\x02\0\0Exif\0", 9));
         const std::string iinf = FullBox("iinf", 0, std::string("\0\x01", 2) + infe);
         const std::string iloc = FullBox("iloc", 1, std::string("\0\0\xFF\xFF", 4) + items);
         return Box("ftyp", "heic") + FullBox("meta", 0, iinf + iloc);
     }},
};

class ExifContainerWithoutData : public ::testing::TestWithParam<NoExifCase> {};

TEST_P(ExifContainerWithoutData, IsReadAsAPhotoWithoutExifData)
{
    TExif exif;
    ASSERT_TRUE(ReadExifFromBytes(exif, GetParam().File()));
    EXPECT_EQ(exif.DateTimeOriginal, "");
}

INSTANTIATE_TEST_SUITE_P(Files, ExifContainerWithoutData, ::testing::ValuesIn(kNoExif),
                         [](const ::testing::TestParamInfo<NoExifCase> &info) { return info.param.Name; });

// --- Embedded previews ---------------------------------------------------------------------------

class EmbeddedPreview : public ::testing::TestWithParam<ByteOrder> {
protected:
    std::vector<TByteRange> Find(const std::string &bytes)
    {
        TExif exif;
        return exif.FindPreviews(Temp.Write("photo.raw", bytes));
    }
    TempFolder Temp;
};

TEST_P(EmbeddedPreview, GivesTheTiffPreviewsLargestFirstAndSkipsTheRawData)
{
    const ByteOrder order = GetParam();
    const std::string thumbnail = SmallJpeg(16, 16);
    const std::string large = SmallJpeg(64, 48);
    const std::string raw = SmallJpeg(96, 64); // JPEG-compressed sensor data: no preview
    // IFD0 points at the thumbnail and two sub-directories: a JPEG preview in one strip and
    // the colour-filter-array data.
    const std::string file = TiffAtStart(
        JpegBuilder(order)
            .DateTimeOriginal(kShot)
            .Ifd0(0x0201, TiffValue::Long(4096))
            .Ifd0(0x0202, TiffValue::Long(std::uint32_t(thumbnail.size())))
            .Ifd0(0x014A, TiffValue::Long(3000)),
        TiffMagic::Tiff,
        {{3000, Directory(order, {{0x0103, 7}, {0x0106, 6}, {0x0111, 8192}, {0x0117, std::uint32_t(large.size())}})},
         {3200, Directory(order, {{0x0103, 7}, {0x0106, 32803}, {0x0111, 16384}, {0x0117, std::uint32_t(raw.size())}})},
         {4096, thumbnail},
         {8192, large},
         {16384, raw}});
    // The second sub-directory is reached by the first one's next-directory offset.
    std::string linked = file;
    const std::string next = order == ByteOrder::Big ? std::string("\0\0\x0C\x80", 4) : std::string("\x80\x0C\0\0", 4);
    linked.replace(3000 + 2 + 4 * 12, 4, next);

    const std::vector<TByteRange> previews = Find(linked);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].Start, 8192u);
    EXPECT_EQ(previews[0].Length, large.size());
    EXPECT_EQ(previews[1].Start, 4096u);
}

TEST_P(EmbeddedPreview, TakesPanasonicJpgFromRawAndOnlyRangesThatHoldAJpeg)
{
    const ByteOrder order = GetParam();
    const std::string jpeg = SmallJpeg(32, 32);
    const std::string file = TiffAtStart(JpegBuilder(order)
                                             .Ifd0(0x002E, TiffValue::Raw(7, std::uint32_t(jpeg.size()), 2048))
                                             .Ifd0(0x0201, TiffValue::Long(1024)) // no JPEG there
                                             .Ifd0(0x0202, TiffValue::Long(100)),
                                         TiffMagic::Panasonic, {{2048, jpeg}});
    const std::vector<TByteRange> previews = Find(file);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].Start, 2048u);
    EXPECT_EQ(previews[0].Length, jpeg.size());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, EmbeddedPreview, ::testing::Values(ByteOrder::Little, ByteOrder::Big),
                         [](const ::testing::TestParamInfo<ByteOrder> &info) {
                             return info.param == ByteOrder::Big ? "BigEndian" : "LittleEndian";
                         });

TEST(EmbeddedPreviewAlone, FindsTheRafJpegAndTheCr3PreviewBox)
{
    TempFolder temp;
    TExif exif;
    const std::string jpeg = SmallJpeg(40, 30);
    const std::vector<TByteRange> raf = exif.FindPreviews(temp.Write("a.raf", Raf(jpeg)));
    ASSERT_EQ(raf.size(), 1u);
    EXPECT_EQ(raf[0].Start, 148u);
    EXPECT_EQ(raf[0].Length, jpeg.size());

    const std::string cr3 = Cr3(JpegBuilder().Tiff(), JpegBuilder().Tiff(), jpeg);
    const std::vector<TByteRange> canon = exif.FindPreviews(temp.Write("a.cr3", cr3));
    ASSERT_EQ(canon.size(), 1u);
    EXPECT_EQ(cr3.substr(canon[0].Start, canon[0].Length), jpeg);

    EXPECT_TRUE(exif.FindPreviews(temp.Write("a.jpg", jpeg)).empty());
    EXPECT_TRUE(exif.FindPreviews(temp.Write("a.heic", Heif(JpegBuilder().Tiff()))).empty());
}

} // namespace
