// SPDX-License-Identifier: GPL-3.0-or-later

#include "JpegBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// Assembles a JPEG as a byte string from settings collected by chained calls. Segment calls append
// finished bytes to Before at once, while directory entries are only stored, because their offsets
// depend on how many there are. Bytes then joins Head, the EXIF segment made from BuildTiff, and
// Tail. The building methods are const and work on copies, so Bytes, Tiff and Layout can be called
// repeatedly and in any order, and they agree with each other.
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kUndefined = 7;

// Bytes per element of a TIFF type. BuildTiff multiplies this by the count to decide whether a
// value fits in its entry, and uses it to pick the width of each number.
std::size_t UnitSize(std::uint16_t type)
{
    switch (type) {
    case 3:
        return 2; // SHORT
    case 4:
    case 9:
        return 4; // LONG, SLONG
    case 5:
    case 10:
        return 8; // RATIONAL, SRATIONAL
    default:
        return 1; // BYTE, ASCII, UNDEFINED and the rest
    }
}

// For JPEG segment lengths, which are big-endian whatever byte order the TIFF data uses.
std::string BigEndian16(std::uint16_t value)
{
    return {char(value >> 8), char(value & 0xFF)};
}

} // namespace

// The count includes the zero byte: a 19-character date has count 20 and goes to the value area,
// while a text of up to three characters fits in the entry.
TiffValue TiffValue::Ascii(std::string_view text)
{
    TiffValue value;
    value.Type = kAscii;
    value.Text = std::string(text) + '\0';
    value.Count = std::uint32_t(value.Text.size());
    return value;
}

// Count and bytes may disagree on purpose. The count alone decides where the value goes: with a
// count of 4 or less, only the first four bytes are kept.
TiffValue TiffValue::AsciiBytes(std::string_view bytes, std::uint32_t count)
{
    TiffValue value;
    value.Type = kAscii;
    value.Text = std::string(bytes);
    value.Count = count;
    return value;
}

TiffValue TiffValue::Byte(std::uint8_t number)
{
    TiffValue value;
    value.Type = 1;
    value.Text = std::string(1, char(number));
    value.Count = 1;
    return value;
}

TiffValue TiffValue::Short(std::uint16_t number)
{
    return {3, 1, {}, {number}, {}};
}

TiffValue TiffValue::Long(std::uint32_t number)
{
    return {4, 1, {}, {number}, {}};
}

// The count is 1 although two numbers are stored, since one RATIONAL is a pair of 32-bit values,
// eight bytes in all.
TiffValue TiffValue::Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return {5, 1, {}, {numerator, denominator}, {}};
}

// The casts keep the two's complement bits, so -1 is stored as 0xFFFFFFFF and reads back as -1.
TiffValue TiffValue::SRational(std::int32_t numerator, std::int32_t denominator)
{
    return {10, 1, {}, {std::uint32_t(numerator), std::uint32_t(denominator)}, {}};
}

TiffValue TiffValue::Undefined(std::string_view bytes)
{
    TiffValue value;
    value.Type = kUndefined;
    value.Text = std::string(bytes);
    value.Count = std::uint32_t(bytes.size());
    return value;
}

// Setting ValueField makes BuildTiff write it as it is and skip the size test, so type and count
// need not match any data.
TiffValue TiffValue::Raw(std::uint16_t type, std::uint32_t count, std::uint32_t valueField)
{
    TiffValue value;
    value.Type = type;
    value.Count = count;
    value.ValueField = valueField;
    return value;
}

JpegBuilder::JpegBuilder(ByteOrder order) : Order(order)
{
}

// The length field is written as given and the payload is cut or zero-padded to match. 16 gives
// exactly the 14 JFIF bytes and 18 adds two zeros; below 2 there is no payload at all.
JpegBuilder &JpegBuilder::App0(std::uint16_t length)
{
    std::string payload("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    const std::size_t size = length >= 2 ? length - 2u : 0u;
    payload.resize(size, '\0');
    Before += "\xFF\xE0" + BigEndian16(length) + payload;
    return *this;
}

// The identifier ends with chunk number 1 of 1, so the whole profile has to fit in one segment:
// above 65519 bytes, Segment throws.
JpegBuilder &JpegBuilder::IccProfile(std::size_t size)
{
    std::string payload("ICC_PROFILE\0\1\1", 14);
    // Profile bytes that hold FF E1 pairs every seven bytes, at odd and even positions alike,
    // so that a reader which scans for the marker instead of stepping over segments would
    // stop inside this one.
    for (std::size_t i = 0; i < size; ++i)
        payload += i % 7 == 3 ? '\xFF' : i % 7 == 4 ? '\xE1' : char(i & 0x7F);
    return Segment(0xE2, payload);
}

JpegBuilder &JpegBuilder::Xmp(std::string_view packet)
{
    return Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + std::string(packet));
}

JpegBuilder &JpegBuilder::Comment(std::string_view text)
{
    return Segment(0xFE, text);
}

// The length field counts its own two bytes but not the marker, hence the + 2 and the limit of
// 65533. The check comes before Before is touched, so a throw leaves the builder unchanged.
JpegBuilder &JpegBuilder::Segment(std::uint8_t marker, std::string_view payload)
{
    if (payload.size() + 2 > 0xFFFF)
        throw std::length_error("a JPEG segment holds at most 65533 bytes");
    Before += '\xFF';
    Before += char(marker);
    Before += BigEndian16(std::uint16_t(payload.size() + 2));
    Before += payload;
    return *this;
}

JpegBuilder &JpegBuilder::RawBytes(std::string_view bytes)
{
    Before += bytes;
    return *this;
}

JpegBuilder &JpegBuilder::WithoutExif()
{
    HasExif = false;
    return *this;
}

JpegBuilder &JpegBuilder::Identifier(std::string_view id)
{
    Id = std::string(id);
    return *this;
}

// BuildTiff fills any gap between the 8-byte header and this offset with zeros.
JpegBuilder &JpegBuilder::Ifd0Offset(std::uint32_t offset)
{
    if (offset < 8)
        throw std::invalid_argument("IFD0 cannot overlap the TIFF header");
    Ifd0At = offset;
    return *this;
}

// Changes only the number written; the layout still follows the real entries, so a reader that
// believes a larger count runs on into whatever comes next.
JpegBuilder &JpegBuilder::Ifd0DeclaredCount(std::uint16_t count)
{
    Ifd0Count = count;
    return *this;
}

JpegBuilder &JpegBuilder::ExifDeclaredCount(std::uint16_t count)
{
    ExifCount = count;
    return *this;
}

JpegBuilder &JpegBuilder::Ifd0(std::uint16_t tag, TiffValue value)
{
    Ifd0Entries.push_back({tag, std::move(value)});
    return *this;
}

JpegBuilder &JpegBuilder::Exif(std::uint16_t tag, TiffValue value)
{
    ExifEntries.push_back({tag, std::move(value)});
    return *this;
}

JpegBuilder &JpegBuilder::DateTimeOriginal(std::string_view text)
{
    return Exif(ExifTag::DateTimeOriginal, TiffValue::Ascii(text));
}

JpegBuilder &JpegBuilder::DateTimeDigitized(std::string_view text)
{
    return Exif(ExifTag::DateTimeDigitized, TiffValue::Ascii(text));
}

JpegBuilder &JpegBuilder::Model(std::string_view text)
{
    return Ifd0(ExifTag::Model, TiffValue::Ascii(text));
}

JpegBuilder &JpegBuilder::Software(std::string_view text)
{
    return Ifd0(ExifTag::Software, TiffValue::Ascii(text));
}

JpegBuilder &JpegBuilder::Iso(std::uint16_t iso)
{
    return Exif(ExifTag::ISOSpeedRatings, TiffValue::Short(iso));
}

JpegBuilder &JpegBuilder::Flash(std::uint16_t code)
{
    return Exif(ExifTag::Flash, TiffValue::Short(code));
}

JpegBuilder &JpegBuilder::ApertureValue(std::uint32_t numerator, std::uint32_t denominator)
{
    return Exif(ExifTag::ApertureValue, TiffValue::Rational(numerator, denominator));
}

JpegBuilder &JpegBuilder::ExposureTime(std::uint32_t numerator, std::uint32_t denominator)
{
    return Exif(ExifTag::ExposureTime, TiffValue::Rational(numerator, denominator));
}

JpegBuilder &JpegBuilder::ShutterSpeedValue(std::int32_t numerator, std::int32_t denominator)
{
    return Exif(ExifTag::ShutterSpeedValue, TiffValue::SRational(numerator, denominator));
}

JpegBuilder &JpegBuilder::Picture(int width, int height)
{
    PictureWidth = width;
    PictureHeight = height;
    return *this;
}

// Sizes are worked out before anything is written, since entries hold offsets to data that comes
// later. With one IFD0 entry, one EXIF entry and IFD0 at 8: IFD0 takes 2 + 12 * 2 + 4 = 30 bytes
// including the pointer entry, the sub-directory starts at 38 and takes 18, and the value area
// starts at 56.
JpegBuilder::TiffParts JpegBuilder::BuildTiff() const
{
    const bool big = Order == ByteOrder::Big;
    const auto put16 = [big](std::string &out, std::uint16_t v) {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        out += big ? std::string{b[1], b[0]} : std::string{b[0], b[1]};
    };
    const auto put32 = [big](std::string &out, std::uint32_t v) {
        std::string b{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        if (big)
            std::reverse(b.begin(), b.end());
        out += b;
    };

    const bool hasExifDir = !ExifEntries.empty() || ExifCount.has_value();
    // A copy, so that the pointer entry added below does not pile up in the builder with each
    // call.
    std::vector<Entry> ifd0 = Ifd0Entries;
    // The pointer entry has to be counted before it exists, because its own value depends on this
    // size.
    const std::size_t ifd0Size = 2 + 12 * (ifd0.size() + (hasExifDir ? 1 : 0)) + 4;
    const std::size_t exifAt = Ifd0At + ifd0Size;
    if (hasExifDir)
        ifd0.push_back({ExifTag::ExifIFDPointer, TiffValue::Long(std::uint32_t(exifAt))});
    const std::size_t exifSize = hasExifDir ? 2 + 12 * ExifEntries.size() + 4 : 0;

    std::string values;
    const std::size_t valuesAt = exifAt + exifSize;
    // Returns one directory's bytes and appends its long values to the shared values string. IFD0
    // must be written first, so that its values come first in the area.
    const auto directory = [&](const std::vector<Entry> &entries, std::optional<std::uint16_t> declared) {
        std::string out;
        put16(out, declared.value_or(std::uint16_t(entries.size())));
        for (const Entry &entry : entries) {
            const TiffValue &v = entry.Value;
            put16(out, entry.Tag);
            put16(out, v.Type);
            put32(out, v.Count);
            if (v.ValueField) {
                put32(out, *v.ValueField);
                continue;
            }
            std::string data = v.Text;
            for (std::uint32_t n : v.Numbers) {
                // Each half of a RATIONAL is written as its own 32-bit number.
                if (UnitSize(v.Type) == 2)
                    put16(data, std::uint16_t(n));
                else
                    put32(data, n);
            }
            if (std::uint64_t(v.Count) * UnitSize(v.Type) <= 4) {
                // Short values are left-justified in the field in either byte order: a big-endian
                // SHORT of 200 becomes 00 C8 00 00.
                data.resize(4, '\0');
                out += data;
            } else {
                // Offsets count from the TIFF base, and values.size() is where this value is about
                // to land.
                put32(out, std::uint32_t(valuesAt + values.size()));
                values += data;
                if (values.size() % 2)
                    values += '\0'; // values start on word boundaries
            }
        }
        put32(out, 0); // no next directory
        return out;
    };

    std::string tiff = big ? "MM" : "II";
    put16(tiff, 42);
    put32(tiff, Ifd0At);
    tiff.resize(Ifd0At, '\0');
    tiff += directory(ifd0, Ifd0Count);
    // Leaves out the four bytes of the next-directory offset. In the example above this gives 34,
    // then 52 once the sub-directory is written.
    std::size_t structureEnd = tiff.size() - 4;
    if (hasExifDir) {
        tiff += directory(ExifEntries, ExifCount);
        structureEnd = tiff.size() - 4;
    }
    tiff += values;
    return {tiff, structureEnd};
}

std::string JpegBuilder::Head() const
{
    return "\xFF\xD8" + Before;
}

// TIFF data too long for the 16-bit length is still written whole, with the length held at 65535.
std::string JpegBuilder::ExifSegment(const TiffParts &tiff) const
{
    if (!HasExif)
        return {};
    const std::size_t length = std::min<std::size_t>(2 + Id.size() + tiff.Data.size(), 0xFFFF);
    return "\xFF\xE1" + BigEndian16(std::uint16_t(length)) + Id + tiff.Data;
}

// Without a positive width and height this is just the end marker. Otherwise libjpeg encodes a
// picture, and its start marker is dropped because Head has already written one.
std::string JpegBuilder::Tail() const
{
    if (PictureWidth <= 0 || PictureHeight <= 0)
        return "\xFF\xD9";

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(PictureWidth);
    cinfo.image_height = JDIMENSION(PictureHeight);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.write_JFIF_header = FALSE; // the builder places its own segments
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(PictureWidth));
    while (cinfo.next_scanline < cinfo.image_height) {
        // A diagonal ramp that wraps every 64 pixels, since 64 * 4 = 256.
        for (int x = 0; x < PictureWidth; ++x)
            row[std::size_t(x)] = JSAMPLE((x + int(cinfo.next_scanline)) * 4 & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Everything after libjpeg's own start-of-image marker.
    std::string picture(reinterpret_cast<const char *>(buffer) + 2, size - 2);
    // jpeg_mem_dest allocated this with malloc, and destroying the compressor does not free it.
    std::free(buffer);
    return picture;
}

std::string JpegBuilder::Bytes() const
{
    return Head() + ExifSegment(BuildTiff()) + Tail();
}

std::string JpegBuilder::Tiff() const
{
    return BuildTiff().Data;
}

// The 4 is the marker and the length field. The EXIF positions assume that the segment is present.
JpegLayout JpegBuilder::Layout() const
{
    const TiffParts tiff = BuildTiff();
    JpegLayout layout;
    layout.ExifMarker = Head().size();
    layout.TiffBase = layout.ExifMarker + 4 + Id.size();
    layout.StructureEnd = layout.TiffBase + tiff.StructureEnd;
    layout.Size = Bytes().size();
    return layout;
}
