// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds the bytes of JPEG files carrying EXIF data, for tests and benchmarks. A case is one
// expression:
//
//     TempFolder folder;
//     const std::string path = folder.Write("a.jpg", JpegBuilder()
//         .DateTimeOriginal("2008:09:11 14:05:09").Iso(200).Bytes());
//
//     JpegBuilder(JpegBuilder::ByteOrder::Big).App0(18).IccProfile(3000)
//         .Exif(ExifTag::ApertureValue, TiffValue::Rational(28, 10)).Bytes();
//
// The file is laid out as: FF D8; the segments asked for with App0, IccProfile, Xmp, Comment,
// Segment and RawBytes, in call order; the EXIF APP1 segment (FF E1, length, "Exif\0\0", TIFF
// data); then either FF D9 alone or, after Picture, a real decodable picture.
//
// The TIFF data: the 8-byte header, IFD0 at Ifd0Offset (8 unless set), then the EXIF
// sub-directory right after IFD0 (each directory ends with a zero next-directory offset), then
// every value longer than four bytes, in the order the entries were added. IFD0 holds its
// entries in the order they were added, followed by the ExifIFDPointer entry when the
// sub-directory exists (it exists when an Exif entry was added or ExifDeclaredCount was set).
// Numbers are written in the builder's byte order.
//
// A truncated file is Bytes().substr(0, n); Layout tells where the parts lie, so that a test
// can say what a cut at each length must give.

// Tag numbers of the TIFF and EXIF standards.
namespace ExifTag {
inline constexpr std::uint16_t ImageDescription = 0x010E;
inline constexpr std::uint16_t Make = 0x010F;
inline constexpr std::uint16_t Model = 0x0110;
inline constexpr std::uint16_t Orientation = 0x0112;
inline constexpr std::uint16_t XResolution = 0x011A;
inline constexpr std::uint16_t YResolution = 0x011B;
inline constexpr std::uint16_t Software = 0x0131;
inline constexpr std::uint16_t DateTime = 0x0132;
inline constexpr std::uint16_t Artist = 0x013B;
inline constexpr std::uint16_t Copyright = 0x8298;
inline constexpr std::uint16_t ExifIFDPointer = 0x8769;
inline constexpr std::uint16_t ExposureTime = 0x829A;
inline constexpr std::uint16_t FNumber = 0x829D;
inline constexpr std::uint16_t ExposureProgram = 0x8822;
inline constexpr std::uint16_t ISOSpeedRatings = 0x8827;
inline constexpr std::uint16_t DateTimeOriginal = 0x9003;
inline constexpr std::uint16_t DateTimeDigitized = 0x9004;
inline constexpr std::uint16_t CompressedBitsPerPixel = 0x9102;
inline constexpr std::uint16_t ShutterSpeedValue = 0x9201;
inline constexpr std::uint16_t ApertureValue = 0x9202;
inline constexpr std::uint16_t MaxApertureValue = 0x9205;
inline constexpr std::uint16_t MeteringMode = 0x9207;
inline constexpr std::uint16_t LightSource = 0x9208;
inline constexpr std::uint16_t Flash = 0x9209;
inline constexpr std::uint16_t UserComment = 0x9286;
inline constexpr std::uint16_t PixelXDimension = 0xA002;
inline constexpr std::uint16_t PixelYDimension = 0xA003;
} // namespace ExifTag

// One directory entry's value: its TIFF type, count and data. A value of four bytes or fewer
// is written into the entry itself, a longer one into the value area with its offset in the
// entry. Raw writes the entry's value field literally and no data (an offset past the end of
// the file, a count that does not match anything).
struct TiffValue {
    std::uint16_t Type = 0;
    std::uint32_t Count = 0;
    std::string Text;                        // BYTE, ASCII and UNDEFINED data, as they are
    std::vector<std::uint32_t> Numbers;      // SHORT, LONG: the values; (S)RATIONAL: numerator, denominator
    std::optional<std::uint32_t> ValueField; // set by Raw

    static TiffValue Ascii(std::string_view text);                            // the text and a zero byte
    static TiffValue AsciiBytes(std::string_view bytes, std::uint32_t count); // bytes and count as given
    static TiffValue Byte(std::uint8_t value);
    static TiffValue Short(std::uint16_t value);
    static TiffValue Long(std::uint32_t value);
    static TiffValue Rational(std::uint32_t numerator, std::uint32_t denominator);
    static TiffValue SRational(std::int32_t numerator, std::int32_t denominator);
    static TiffValue Undefined(std::string_view bytes);
    static TiffValue Raw(std::uint16_t type, std::uint32_t count, std::uint32_t valueField);
};

// Where the parts of a built file lie, as absolute positions in Bytes().
struct JpegLayout {
    std::size_t ExifMarker = 0;   // the FF E1 of the EXIF segment
    std::size_t TiffBase = 0;     // after marker, length and identifier (ExifMarker + 10 for "Exif\0\0")
    std::size_t StructureEnd = 0; // just past the last directory entry (without declared counts)
    std::size_t Size = 0;         // the whole file
};

class JpegBuilder {
public:
    enum class ByteOrder { Little, Big };

    explicit JpegBuilder(ByteOrder order = ByteOrder::Little);

    // Segments before the EXIF segment, in call order.
    JpegBuilder &App0(std::uint16_t length = 16); // a JFIF APP0; length is its length field
    JpegBuilder &IccProfile(std::size_t size);    // an APP2 "ICC_PROFILE" with size bytes of profile
    JpegBuilder &Xmp(std::string_view packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"); // an XMP APP1
    JpegBuilder &Comment(std::string_view text);                                           // a COM segment
    JpegBuilder &Segment(std::uint8_t marker, std::string_view payload);                   // FF marker, length, payload
    JpegBuilder &RawBytes(std::string_view bytes); // bytes as they are, not a segment

    // The EXIF segment.
    JpegBuilder &WithoutExif();                          // leave it out
    JpegBuilder &Identifier(std::string_view id);        // instead of "Exif\0\0" (six bytes in a real file)
    JpegBuilder &Ifd0Offset(std::uint32_t offset);       // IFD0's offset from the TIFF base, 8 or more
    JpegBuilder &Ifd0DeclaredCount(std::uint16_t count); // write this entry count instead of the real one
    JpegBuilder &ExifDeclaredCount(std::uint16_t count); // same for the EXIF sub-directory (which it creates)
    JpegBuilder &Ifd0(std::uint16_t tag, TiffValue value);
    JpegBuilder &Exif(std::uint16_t tag, TiffValue value);

    // Shorthands for the tags the program uses.
    JpegBuilder &DateTimeOriginal(std::string_view text);                             // EXIF ASCII
    JpegBuilder &DateTimeDigitized(std::string_view text);                            // EXIF ASCII
    JpegBuilder &Model(std::string_view text);                                        // IFD0 ASCII
    JpegBuilder &Software(std::string_view text);                                     // IFD0 ASCII
    JpegBuilder &Iso(std::uint16_t iso);                                              // EXIF SHORT
    JpegBuilder &Flash(std::uint16_t code);                                           // EXIF SHORT
    JpegBuilder &ApertureValue(std::uint32_t numerator, std::uint32_t denominator);   // EXIF RATIONAL
    JpegBuilder &ExposureTime(std::uint32_t numerator, std::uint32_t denominator);    // EXIF RATIONAL
    JpegBuilder &ShutterSpeedValue(std::int32_t numerator, std::int32_t denominator); // EXIF SRATIONAL

    // After the EXIF segment, a baseline gray picture of this size that libjpeg decodes.
    JpegBuilder &Picture(int width, int height);

    std::string Bytes() const;
    std::string Tiff() const; // the TIFF data alone, from the byte-order mark
    JpegLayout Layout() const;

private:
    struct Entry {
        std::uint16_t Tag;
        TiffValue Value;
    };
    struct TiffParts {
        std::string Data;
        std::size_t StructureEnd; // from the TIFF base
    };
    TiffParts BuildTiff() const;
    std::string Head() const;
    std::string ExifSegment(const TiffParts &tiff) const;
    std::string Tail() const;

    ByteOrder Order;
    std::string Before;
    bool HasExif = true;
    std::string Id = std::string("Exif\0\0", 6);
    std::uint32_t Ifd0At = 8;
    std::optional<std::uint16_t> Ifd0Count;
    std::optional<std::uint16_t> ExifCount;
    std::vector<Entry> Ifd0Entries;
    std::vector<Entry> ExifEntries;
    int PictureWidth = 0;
    int PictureHeight = 0;
};
