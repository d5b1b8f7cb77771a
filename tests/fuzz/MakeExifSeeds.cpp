// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the EXIF fuzzers: a few dozen small files that reach every branch
// of the reader (segment layouts, both byte orders, every kept tag and type, odd directory
// placements, values past the end), and the same data in the RAW and HEIF containers with
// their previews. Usage: make_exif_seeds <folder>; the seeds go into its subfolders jpeg,
// tiff, isobmff, raf and movie.
#include "JpegBuilder.h"
#include "PhotoContainers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ByteOrder = JpegBuilder::ByteOrder;

// Builds all seeds in memory as pairs of relative path and content, then writes them out in one
// loop. EveryTag supplies a rich set of tags in the byte order asked for; main calls it afresh for
// each seed that needs it, varies the layout or hands the result to a container builder. The part
// of a seed's name before the slash picks its corpus, so it must be one of the subfolders made at
// the start.
JpegBuilder EveryTag(ByteOrder order)
{
    JpegBuilder b(order);
    // ShutterSpeedValue and ApertureValue are logarithmic: 483/65 is about 7.43, an exposure of
    // 1/2^7.43 or roughly 1/172 s, and 6 means f/8. They differ from ExposureTime 1/160 and
    // FNumber 7.1, so a result shows which tag it came from. UserComment passes its length, 8
    // bytes of character code plus 5 of text, because a plain literal would end at the first NUL.
    b.Ifd0(ExifTag::ImageDescription, TiffValue::Ascii("A quiet lake"))
        .Ifd0(ExifTag::Make, TiffValue::Ascii("Canon"))
        .Model("Canon EOS 40D")
        .Ifd0(ExifTag::Orientation, TiffValue::Short(6))
        .Ifd0(ExifTag::XResolution, TiffValue::Rational(72, 1))
        .Ifd0(ExifTag::YResolution, TiffValue::Rational(72, 1))
        .Software("GIMP 2.4.5")
        .Ifd0(ExifTag::DateTime, TiffValue::Ascii("2008:09:12 10:00:00"))
        .Ifd0(ExifTag::Artist, TiffValue::Ascii("abc"))
        .Ifd0(ExifTag::Copyright, TiffValue::Ascii("(c) 2008   "))
        .ExposureTime(1, 160)
        .Exif(ExifTag::FNumber, TiffValue::Rational(71, 10))
        .Exif(ExifTag::ExposureProgram, TiffValue::Short(1))
        .Iso(100)
        .DateTimeOriginal("2008:05:30 15:56:01")
        .DateTimeDigitized("2008:05:30 15:56:01")
        .Exif(ExifTag::CompressedBitsPerPixel, TiffValue::Rational(5, 1))
        .ShutterSpeedValue(483, 65)
        .ApertureValue(6, 1)
        .Exif(ExifTag::MaxApertureValue, TiffValue::Rational(29, 8))
        .Exif(ExifTag::MeteringMode, TiffValue::Short(5))
        .Exif(ExifTag::LightSource, TiffValue::Short(2))
        .Flash(9)
        .Exif(ExifTag::UserComment, TiffValue::Undefined(std::string("ASCII\0\0\0hello", 13)))
        .Exif(ExifTag::PixelXDimension, TiffValue::Short(100))
        .Exif(ExifTag::PixelYDimension, TiffValue::Long(68));
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // An output stream creates no folders, so these must exist before the first seed is written;
    // existing ones are kept.
    for (const char *sub : {"jpeg", "tiff", "isobmff", "raf", "movie"})
        std::filesystem::create_directories(folder / sub);

    using namespace PhotoContainers;
    // Names must be unique, since a later seed would overwrite an earlier one of the same name;
    // the suffix le or be keeps the two byte orders apart.
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const std::string tag = order == ByteOrder::Big ? "be" : "le";
        seeds.emplace_back("jpeg/every-tag-" + tag, EveryTag(order).Bytes());
        seeds.emplace_back("jpeg/app0-16-" + tag, EveryTag(order).App0(16).Bytes());
        seeds.emplace_back("jpeg/app0-17-" + tag, EveryTag(order).App0(17).Bytes());
        seeds.emplace_back("jpeg/icc-first-" + tag, EveryTag(order).IccProfile(600).Bytes());
        seeds.emplace_back("jpeg/xmp-first-" + tag, EveryTag(order).Xmp().Comment("made by hand").Bytes());
        seeds.emplace_back("jpeg/ifd0-at-40-" + tag, EveryTag(order).Ifd0Offset(40).Bytes());
        seeds.emplace_back("jpeg/ifd0-declares-0-" + tag, EveryTag(order).Ifd0DeclaredCount(0).Bytes());
        seeds.emplace_back("jpeg/exif-declares-0-" + tag, EveryTag(order).ExifDeclaredCount(0).Bytes());
        // Raw takes type, count and the value field. Forty characters (type 2) and the 8-byte
        // rationals (types 5 and 10) don't fit in the 4-byte field, so it holds an offset: 4000
        // and 5000 lie past this small file, and 0x80000000 turns negative if taken as a signed
        // 32-bit number.
        seeds.emplace_back("jpeg/values-past-end-" + tag,
                           JpegBuilder(order)
                               .Model("x")
                               .Ifd0(ExifTag::Software, TiffValue::Raw(2, 40, 0x7FFF0000))
                               .Ifd0(ExifTag::XResolution, TiffValue::Raw(5, 1, 5000))
                               .Exif(ExifTag::ShutterSpeedValue, TiffValue::Raw(10, 1, 0x80000000))
                               .Exif(ExifTag::ExposureTime, TiffValue::Raw(5, 1, 4000))
                               .Iso(3200)
                               .Bytes());
        seeds.emplace_back("jpeg/picture-" + tag,
                           JpegBuilder(order).DateTimeOriginal("2020:01:02 03:04:05").Picture(16, 8).Bytes());
    }
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const std::string tag = order == ByteOrder::Big ? "be" : "le";
        const std::string jpeg = SmallJpeg(8, 8);
        // IFD0 with a thumbnail, a next directory and a sub-directory with a one-strip preview.
        const std::string preview = Directory(order, {{0x0103, 7}, {0x0106, 6}, {0x0111, 1200}, {0x0117, 200}});
        // The numbers have to agree: the thumbnail tag 0x0201 and the strip offset 0x0111 both
        // name 1200, where the JPEG is placed, and 0x014A names 1000, where the sub-directory is.
        // Its four entries take 2 + 4 * 12 + 4 = 54 bytes, so it ends at 1054, clear of the JPEG.
        seeds.emplace_back("tiff/every-tag-" + tag,
                           TiffAtStart(EveryTag(order)
                                           .Ifd0(0x0201, TiffValue::Long(1200))
                                           .Ifd0(0x0202, TiffValue::Long(std::uint32_t(jpeg.size())))
                                           .Ifd0(0x014A, TiffValue::Long(1000)),
                                       TiffMagic::Tiff, {{1000, preview}, {1200, jpeg}}));
        // The count is the JPEG's length and the value its offset, so 900 must match the placement
        // below.
        seeds.emplace_back("tiff/panasonic-" + tag,
                           TiffAtStart(EveryTag(order).Ifd0(0x002E, TiffValue::Raw(7, std::uint32_t(jpeg.size()), 900)),
                                       TiffMagic::Panasonic, {{900, jpeg}}));
        seeds.emplace_back("tiff/olympus-" + tag, TiffAtStart(EveryTag(order), TiffMagic::Olympus));
        seeds.emplace_back("isobmff/heif-" + tag, Heif(EveryTag(order).Tiff()));
        seeds.emplace_back("isobmff/heif-idat-" + tag, Heif(EveryTag(order).Tiff(), true));
        seeds.emplace_back("isobmff/cr3-" + tag, Cr3(EveryTag(order).Tiff(), EveryTag(order).Tiff(), jpeg));
        // A RAF file embeds a whole JPEG, hence Bytes() here where the HEIF and CR3 seeds take the
        // bare Tiff() block.
        seeds.emplace_back("raf/raf-" + tag, Raf(EveryTag(order).Bytes()));
        // The JPEG target takes its input as it is: any container told by its first bytes.
        seeds.emplace_back("jpeg/mrw-" + tag, Mrw(EveryTag(order).Tiff()));
    }
    seeds.emplace_back("jpeg/x3f-properties",
                       X3f({{"CAMMANUF", "SIGMA"}, {"CAMMODEL", "SIGMA SD14"}, {"TIME", "1182868235"}}));
    // Split in two because a hex escape takes in all hex digits that follow: written as one
    // literal, the d and a of "day" would become part of the escape.
    const std::string day = "\xA9"
                            "day";
    const std::string keys = KeyedMeta(
        {{"com.apple.quicktime.make", "Apple"}, {"com.apple.quicktime.creationdate", "2019-07-01T21:05:09+0800"}},
        false);
    // 3644831109 is above 2147483647 but below 4294967296, so the 32-bit field of a version 0
    // header holds it only as an unsigned number.
    seeds.emplace_back("movie/header-v0", Movie(MovieHeader(0, 3644831109)));
    seeds.emplace_back("movie/header-v1-after-mdat", Movie(MovieHeader(1, 3644831109), true));
    seeds.emplace_back("movie/apple-keys", Movie(MovieHeader(0, 1) + keys));
    seeds.emplace_back("movie/apple-keys-full-box",
                       Movie(KeyedMeta({{"com.apple.quicktime.model", "iPhone"}}, true) + MovieHeader(0, 1)));
    seeds.emplace_back(
        "movie/user-data",
        Movie(MovieHeader(0, 1)
              + Box("udta", UserDataText(day, "2019-07-01T21:05:09+0800") + UserDataText("\xA9mak", "X")
                                + Box("meta", Box("ilst", Box(day, Box("data", std::string(8, '\0') + "2019")))))));
    seeds.emplace_back("movie/date-atom",
                       Movie(MovieHeader(0, 1) + Box("udta", Box("date", "2020-11-20T15:04:02+0100"))));
    seeds.emplace_back("movie/large-size", Box("ftyp", "isom") + LargeBox("moov", MovieHeader(1, 1) + keys));
    seeds.emplace_back("jpeg/no-exif", JpegBuilder().App0(16).WithoutExif().Picture(8, 8).Bytes());
    seeds.emplace_back("jpeg/not-jpeg", "GIF89a\x01\x00\x01\x00");
    seeds.emplace_back("jpeg/fill-bytes", JpegBuilder().RawBytes("\xFF\xFF\xFF").Iso(50).Bytes());
    // A restart marker has no length field; a reader that took the next two bytes for one would
    // lose its place before the Exif segment.
    seeds.emplace_back("jpeg/restart-marker", JpegBuilder().RawBytes("\xFF\xD0").Iso(50).Bytes());

    for (const auto &[name, bytes] : seeds) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out)
            return 1;
    }
    return 0;
}
