// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhotoContainers.h"

namespace PhotoContainers {

namespace {

// Builds minimal photo and video containers as byte strings, to be read back by metadata readers.
// Number helpers fix the byte order, Box and FullBox wrap a payload with its size, and the format
// functions nest those calls from the inside out, so each size is known when its header is
// written. Formats that point at data by absolute position work out that position from the sizes
// of the parts before it. The metadata itself is passed in by the caller, for example as TIFF data
// from JpegBuilder.
std::string Big32(std::uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

std::string Big16(std::uint16_t v)
{
    return {char(v >> 8), char(v & 0xFF)};
}

std::string Little32(std::uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// Reverses the whole string, so it must be given one number at a time; two joined numbers would
// change places as well.
std::string Ordered(JpegBuilder::ByteOrder order, std::string bigEndian)
{
    if (order == JpegBuilder::ByteOrder::Little)
        return std::string(bigEndian.rbegin(), bigEndian.rend());
    return bigEndian;
}

} // namespace

// Turns the builder's TIFF data into a file of its own by replacing the magic number in bytes 2
// and 3, in the byte order that the first byte announces. Each placed block then overwrites what
// lies at its offset, with zeros filling any gap: 10 bytes at offset 100 make a 50-byte file 110
// bytes long.
std::string TiffAtStart(const JpegBuilder &builder, TiffMagic magic,
                        const std::vector<std::pair<std::size_t, std::string>> &placed)
{
    std::string file = builder.Tiff();
    const bool big = file[0] == 'M';
    file.replace(
        2, 2, Ordered(big ? JpegBuilder::ByteOrder::Big : JpegBuilder::ByteOrder::Little, Big16(std::uint16_t(magic))));
    for (const auto &[offset, bytes] : placed) {
        if (file.size() < offset + bytes.size())
            file.resize(offset + bytes.size(), '\0');
        file.replace(offset, bytes.size(), bytes);
    }
    return file;
}

// Each entry is one LONG held in the entry itself, so a directory of n entries takes 2 + 12 * n +
// 4 bytes and needs no value area. The last four bytes say that no directory follows.
std::string Directory(JpegBuilder::ByteOrder order, const std::vector<std::pair<std::uint16_t, std::uint32_t>> &entries)
{
    std::string bytes = Ordered(order, Big16(std::uint16_t(entries.size())));
    for (const auto &[tag, value] : entries)
        bytes += Ordered(order, Big16(tag)) + Ordered(order, Big16(4)) + Ordered(order, Big32(1))
                 + Ordered(order, Big32(value));
    return bytes + std::string(4, '\0');
}

// The size includes the 8-byte header, so an empty box has size 8. The type must be four bytes
// long.
std::string Box(std::string_view type, std::string_view payload)
{
    return Big32(std::uint32_t(8 + payload.size())) + std::string(type) + std::string(payload);
}

// Puts a version byte and three zero flag bytes before the payload.
std::string FullBox(std::string_view type, std::uint8_t version, std::string_view payload)
{
    return Box(type, std::string(1, char(version)) + std::string(3, '\0') + std::string(payload));
}

// With exifItem false the same EXIF bytes are still stored, but the item is listed as "mime", so a
// reader that goes by item type must not find them.
std::string Heif(const std::string &tiff, bool inIdat, bool exifItem)
{
    // The leading 6 is the distance from the end of that field to the TIFF header, which skips the
    // "Exif" identifier.
    const std::string exifData = Big32(6) + std::string("Exif\0\0", 6) + tiff;
    const std::string ftyp = Box("ftyp", std::string("heic") + Big32(0) + "mif1heic");
    const auto infe = [](std::uint16_t id, std::string_view type) {
        return FullBox("infe", 2, Big16(id) + Big16(0) + std::string(type) + std::string(1, '\0'));
    };
    const std::string iinf = FullBox("iinf", 0, Big16(2) + infe(1, "hvc1") + infe(2, exifItem ? "Exif" : "mime"));
    // iloc version 1: 4-byte offsets and lengths, no base offset, no index; item 1 has an
    // empty picture, item 2 the EXIF data, in mdat (method 0) or idat (method 1).
    const auto iloc = [&](std::uint32_t exifOffset) {
        // 0x44 sets four bytes each for offset and length; 0x00 leaves out base offset and index.
        // Each item then has its number, method, data reference, extent count, offset and length.
        return FullBox("iloc", 1,
                       std::string{char(0x44), char(0x00)} + Big16(2)                        //
                           + Big16(1) + Big16(0) + Big16(0) + Big16(1) + Big32(0) + Big32(0) //
                           + Big16(2) + Big16(inIdat ? 1 : 0) + Big16(0) + Big16(1) + Big32(exifOffset)
                           + Big32(std::uint32_t(exifData.size())));
    };
    const std::string hdlr = FullBox("hdlr", 0, Big32(0) + "pict" + std::string(13, '\0'));
    const auto meta = [&](std::uint32_t exifOffset) {
        return FullBox("meta", 0, hdlr + iinf + iloc(exifOffset) + (inIdat ? Box("idat", exifData) : ""));
    };
    if (inIdat)
        return ftyp + meta(0);
    // The item's position is absolute; the meta box's size does not depend on it.
    const std::uint32_t mdatData = std::uint32_t(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(mdatData) + Box("mdat", exifData);
}

// A uuid box begins with its 16-byte identifier, and the child boxes follow. An empty previewJpeg
// leaves the preview box out.
std::string Cr3(const std::string &ifd0Tiff, const std::string &exifTiff, const std::string &previewJpeg)
{
    const std::string canonMetadata("\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16);
    const std::string canonPreview("\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16", 16);
    std::string file = Box("ftyp", std::string("crx ") + Big32(1) + "crx isom");
    file += Box("moov", Box("uuid", canonMetadata + Box("CMT1", ifd0Tiff) + Box("CMT2", exifTiff)));
    if (!previewJpeg.empty())
        file += Box("uuid", canonPreview + std::string(8, '\0')
                                + Box("PRVW", Big32(0) + Big16(1) + Big16(160) + Big16(120) + Big16(1)
                                                  + Big32(std::uint32_t(previewJpeg.size())) + previewJpeg));
    return file + Box("mdat", std::string(16, '\0'));
}

// A 32-bit size of 1 says that the real size follows the type as 64 bits. The header is then 16
// bytes, so a 20-byte payload gives 36.
std::string LargeBox(std::string_view type, std::string_view payload)
{
    const std::uint64_t size = 16 + payload.size();
    return Big32(1) + std::string(type) + Big32(std::uint32_t(size >> 32)) + Big32(std::uint32_t(size))
           + std::string(payload);
}

// Version 1 stores times and duration in 64 bits, other versions in 32, where only the low half of
// creation is kept. Either way the duration is 6000 units at 600 a second, ten seconds.
std::string MovieHeader(std::uint8_t version, std::uint64_t creation)
{
    const std::string rest(80, '\0'); // rate, volume, matrix, next track: not read
    if (version == 1)
        return FullBox("mvhd", 1,
                       Big32(std::uint32_t(creation >> 32)) + Big32(std::uint32_t(creation)) + Big32(0) + Big32(0)
                           + Big32(600) + Big32(0) + Big32(6000) + rest);
    return FullBox("mvhd", 0, Big32(std::uint32_t(creation)) + Big32(0) + Big32(600) + Big32(6000) + rest);
}

// Names and values sit in separate boxes, tied by position: the type of each ilst item is the
// 1-based index of its key, written as a number where a box normally has letters.
std::string KeyedMeta(const std::vector<std::pair<std::string, std::string>> &items, bool fullBox)
{
    std::string keys = std::string(4, '\0') + Big32(std::uint32_t(items.size()));
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys += Big32(std::uint32_t(8 + items[i].first.size())) + "mdta" + items[i].first;
        list += Box(Big32(std::uint32_t(i + 1)), Box("data", Big32(1) + Big32(0) + items[i].second));
    }
    const std::string children =
        FullBox("hdlr", 0, Big32(0) + "mdta" + std::string(13, '\0')) + Box("keys", keys) + Box("ilst", list);
    return fullBox ? FullBox("meta", 0, children) : Box("meta", children);
}

// The text's length comes first and no zero byte ends it.
std::string UserDataText(std::string_view type, std::string_view text)
{
    return Box(type, Big16(std::uint16_t(text.size())) + Big16(0x15C7) + std::string(text));
}

// With mdatFirst a reader has to step over mdatBytes of media data before it reaches the metadata.
std::string Movie(const std::string &moovChildren, bool mdatFirst, std::size_t mdatBytes)
{
    const std::string ftyp = Box("ftyp", std::string("qt  ") + Big32(0) + "qt  ");
    const std::string mdat = Box("mdat", std::string(mdatBytes, '\x5A'));
    const std::string moov = Box("moov", moovChildren);
    return mdatFirst ? ftyp + mdat + moov : ftyp + moov + mdat;
}

// The picture's offset and length are big-endian numbers at 84 and 88, and the picture itself
// starts at 148.
std::string Raf(const std::string &jpeg)
{
    std::string file = "FUJIFILMCCD-RAW 0201FF383501";
    file.resize(84, '\0');
    const std::uint32_t jpegStart = 148;
    file += Big32(jpegStart) + Big32(std::uint32_t(jpeg.size()));
    file.resize(jpegStart, '\0');
    return file + jpeg + std::string(64, '\x55'); // the header and raw data of the sensor follow
}

// Each block has a four-byte name, a big-endian length and its data. The length in the file header
// covers the blocks only: with 100 bytes of TIFF data it is 32 + 108 + 20 = 160, so the sensor's
// data starts at 168.
std::string Mrw(const std::string &tiff)
{
    // The picture's dimensions, the TIFF block, the white balance; then the sensor's data.
    std::string blocks = std::string("\0PRD", 4) + Big32(24) + std::string(24, '\0');
    blocks += std::string("\0TTW", 4) + Big32(std::uint32_t(tiff.size())) + tiff;
    blocks += std::string("\0WBG", 4) + Big32(12) + std::string(12, '\0');
    return std::string("\0MRM", 4) + Big32(std::uint32_t(blocks.size())) + blocks + std::string(64, '\xAA');
}

// Has to be read from the end: the last four bytes locate the directory, which locates the
// property section.
std::string X3f(const std::vector<std::pair<std::string, std::string>> &properties)
{
    // The header (magic, version 2.2, unique id, mark bits, columns, rows, rotation), padded.
    std::string file = "FOVb" + Little32(0x00020002) + std::string(16, '\x11') + Little32(0) + Little32(64)
                       + Little32(48) + Little32(0);
    file.resize(256, '\0');
    std::u16string texts;
    std::string table;
    for (const auto &[name, value] : properties) {
        // Offsets count 16-bit units, not bytes, and include the closing zeros. For "ISO" = "200"
        // the name is at 0, the value at 4, and the total is 8 units.
        table += Little32(std::uint32_t(texts.size()));
        texts.append(name.begin(), name.end());
        texts += u'\0';
        table += Little32(std::uint32_t(texts.size()));
        texts.append(value.begin(), value.end());
        texts += u'\0';
    }
    std::string section = "SECp" + Little32(0x00020000) + Little32(std::uint32_t(properties.size())) + Little32(0)
                          + Little32(0) + Little32(std::uint32_t(texts.size())) + table;
    // Written low byte first, to match Little32.
    for (const char16_t unit : texts)
        section += {char(unit & 0xFF), char(unit >> 8)};
    const std::uint32_t sectionAt = std::uint32_t(file.size());
    file += section;
    const std::uint32_t directoryAt = std::uint32_t(file.size());
    file += "SECd" + Little32(0x00020000) + Little32(1) + Little32(sectionAt) + Little32(std::uint32_t(section.size()))
            + "PROP";
    return file + Little32(directoryAt);
}

std::string SmallJpeg(int width, int height)
{
    return JpegBuilder().WithoutExif().Picture(width, height).Bytes();
}

} // namespace PhotoContainers
