// SPDX-License-Identifier: GPL-3.0-or-later

#include "exif/TIsoBoxes.h"

#include <algorithm>

namespace {

constexpr auto FourCc = TIsoBoxes::FourCc;

// Bounds the walk of one level and the items of one location table: real files hold a few
// dozen boxes on a level and a few hundred items.
constexpr int kMaxBoxesPerLevel = 4096;
constexpr std::uint32_t kMaxItems = 65536;

// Canon's boxes: the metadata box inside "moov" and the preview box at the top level.
constexpr std::uint8_t kCanonMetadataId[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                               0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
constexpr std::uint8_t kCanonPreviewId[16] = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88,
                                              0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

std::uint64_t BigEndian(const std::uint8_t *bytes, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// True when [start, start + length) lies inside range; no sum can wrap.
bool Inside(const TByteRange &range, std::uint64_t start, std::uint64_t length)
{
    return start >= range.Start && start - range.Start <= range.Length
           && length <= range.Length - (start - range.Start);
}

// Reads big-endian numbers one after another inside a box's payload; a read past its end
// fails, and so does every read after it.
class TPayloadReader {
public:
    TPayloadReader(TImageFile &file, TByteRange range) : File(file), Range(range), Next(range.Start) {}
    // A number of size bytes (0, 2, 4 or 8; 0 reads nothing and gives 0).
    std::optional<std::uint64_t> Number(std::size_t size)
    {
        std::uint8_t bytes[8];
        if (size > sizeof bytes || !Inside(Range, Next, size) || (size > 0 && !File.ReadBytesAt(Next, bytes, size)))
            return std::nullopt;
        Next += size;
        return BigEndian(bytes, size);
    }
    std::uint64_t Position() const { return Next; }

private:
    TImageFile &File;
    TByteRange Range;
    std::uint64_t Next;
};

} // namespace

bool TIsoBoxes::IsIsoMedia()
{
    std::uint8_t head[8];
    return File.ReadBytesAt(0, head, sizeof head) && BigEndian(head + 4, 4) == FourCc("ftyp");
}

std::optional<TIsoBoxes::TBox> TIsoBoxes::Find(TByteRange range, std::uint32_t type, const std::uint8_t *uuid)
{
    std::uint64_t position = range.Start;
    for (int step = 0; step < kMaxBoxesPerLevel && Inside(range, position, 8); ++step) {
        std::uint8_t header[8];
        if (!File.ReadBytesAt(position, header, sizeof header))
            return std::nullopt;
        std::uint64_t size = BigEndian(header, 4);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            std::uint8_t large[8];
            if (!Inside(range, position, 16) || !File.ReadBytesAt(position + 8, large, sizeof large))
                return std::nullopt;
            size = BigEndian(large, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = range.Length - (position - range.Start);
        }
        const std::uint32_t boxType = std::uint32_t(BigEndian(header + 4, 4));
        if (boxType == FourCc("uuid"))
            headerSize += 16;
        if (size < headerSize || !Inside(range, position, size))
            return std::nullopt;
        bool match = boxType == type;
        if (match && uuid) {
            std::uint8_t id[16];
            match = File.ReadBytesAt(position + headerSize - 16, id, sizeof id) && std::equal(id, id + 16, uuid);
        }
        if (match)
            return TBox{boxType, {position + headerSize, size - headerSize}};
        position += size;
    }
    return std::nullopt;
}

std::optional<TByteRange> TIsoBoxes::HeifExifItem()
{
    const std::optional<TBox> meta = Find(WholeFile(), FourCc("meta"));
    if (!meta || meta->Payload.Length < 4)
        return std::nullopt;
    // "meta" is a full box: a version and flags come before its children.
    const TByteRange children{meta->Payload.Start + 4, meta->Payload.Length - 4};
    const std::optional<TBox> iinf = Find(children, FourCc("iinf"));
    if (!iinf)
        return std::nullopt;
    TPayloadReader info(File, iinf->Payload);
    const std::optional<std::uint64_t> infoVersion = info.Number(1);
    if (!infoVersion || !info.Number(3) || !info.Number(*infoVersion == 0 ? 2 : 4))
        return std::nullopt;
    // The item entries follow as "infe" boxes; those of version 2 and 3 name the item's type.
    TByteRange entries{info.Position(), iinf->Payload.Length - (info.Position() - iinf->Payload.Start)};
    for (int step = 0; step < kMaxBoxesPerLevel; ++step) {
        const std::optional<TBox> infe = Find(entries, FourCc("infe"));
        if (!infe)
            return std::nullopt;
        TPayloadReader entry(File, infe->Payload);
        const std::optional<std::uint64_t> version = entry.Number(1);
        if (version && entry.Number(3) && *version >= 2) {
            const std::optional<std::uint64_t> itemId = entry.Number(*version == 2 ? 2 : 4);
            const std::optional<std::uint64_t> protection = entry.Number(2);
            const std::optional<std::uint64_t> itemType = entry.Number(4);
            if (itemId && protection && itemType && *itemType == FourCc("Exif"))
                return ItemExtent(*meta, std::uint32_t(*itemId));
        }
        const std::uint64_t next = infe->Payload.Start + infe->Payload.Length;
        entries = {next, entries.Length - (next - entries.Start)};
    }
    return std::nullopt;
}

// The item's one extent from the "iloc" table, as a range of the file.
std::optional<TByteRange> TIsoBoxes::ItemExtent(const TBox &meta, std::uint32_t itemId)
{
    const TByteRange children{meta.Payload.Start + 4, meta.Payload.Length - 4};
    const std::optional<TBox> iloc = Find(children, FourCc("iloc"));
    if (!iloc)
        return std::nullopt;
    TPayloadReader table(File, iloc->Payload);
    const std::optional<std::uint64_t> version = table.Number(1);
    const std::optional<std::uint64_t> flags = table.Number(3);
    const std::optional<std::uint64_t> sizes = table.Number(2);
    if (!version || *version > 2 || !flags || !sizes)
        return std::nullopt;
    // Field widths in bytes, each 0, 4 or 8 (anything else ends the search).
    const std::size_t offsetSize = std::size_t(*sizes >> 12 & 0xF);
    const std::size_t lengthSize = std::size_t(*sizes >> 8 & 0xF);
    const std::size_t baseSize = std::size_t(*sizes >> 4 & 0xF);
    const std::size_t indexSize = *version >= 1 ? std::size_t(*sizes & 0xF) : 0;
    const auto valid = [](std::size_t size) { return size == 0 || size == 4 || size == 8; };
    if (!valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize))
        return std::nullopt;
    const std::optional<std::uint64_t> count = table.Number(*version < 2 ? 2 : 4);
    if (!count)
        return std::nullopt;
    for (std::uint64_t item = 0; item < *count && item < kMaxItems; ++item) {
        const std::optional<std::uint64_t> id = table.Number(*version < 2 ? 2 : 4);
        const std::optional<std::uint64_t> method = *version >= 1 ? table.Number(2) : std::optional<std::uint64_t>(0);
        const std::optional<std::uint64_t> dataReference = table.Number(2);
        const std::optional<std::uint64_t> base = table.Number(baseSize);
        const std::optional<std::uint64_t> extents = table.Number(2);
        if (!id || !method || !dataReference || !base || !extents)
            return std::nullopt;
        // Extents whose fields are all zero bytes wide take no room: the count alone would
        // bound the loop, so they are not walked (and their length of 0 is refused below).
        std::optional<std::uint64_t> offset = 0, length = 0;
        const bool emptyExtents = indexSize + offsetSize + lengthSize == 0;
        for (std::uint64_t extent = 0; extent < *extents && !emptyExtents; ++extent) {
            if (!table.Number(indexSize) || !(offset = table.Number(offsetSize))
                || !(length = table.Number(lengthSize)))
                return std::nullopt;
        }
        if (*id != itemId)
            continue;
        // One extent of known length, stored in this file (no data reference) either at a file
        // position (method 0) or in the "meta" box's "idat" (method 1).
        if (*extents != 1 || *length == 0 || *dataReference != 0)
            return std::nullopt;
        TByteRange store = WholeFile();
        if ((*method & 0xF) == 1) {
            const std::optional<TBox> idat = Find(children, FourCc("idat"));
            if (!idat)
                return std::nullopt;
            store = idat->Payload;
        } else if ((*method & 0xF) != 0) {
            return std::nullopt;
        }
        if (*base > store.Length || *offset > store.Length - *base)
            return std::nullopt;
        const std::uint64_t start = store.Start + *base + *offset;
        if (!Inside(store, start, *length))
            return std::nullopt;
        return TByteRange{start, *length};
    }
    return std::nullopt;
}

std::optional<TByteRange> TIsoBoxes::CanonTiff(char digit)
{
    const std::optional<TBox> moov = Find(WholeFile(), FourCc("moov"));
    if (!moov)
        return std::nullopt;
    const std::optional<TBox> canon = Find(moov->Payload, FourCc("uuid"), kCanonMetadataId);
    if (!canon)
        return std::nullopt;
    const char name[5] = {'C', 'M', 'T', digit, '\0'};
    const std::optional<TBox> tiff = Find(canon->Payload, FourCc(name));
    if (!tiff)
        return std::nullopt;
    return tiff->Payload;
}

std::optional<TByteRange> TIsoBoxes::CanonPreview()
{
    const std::optional<TBox> canon = Find(WholeFile(), FourCc("uuid"), kCanonPreviewId);
    // Eight bytes of Canon's own precede the PRVW box.
    if (!canon || canon->Payload.Length < 8)
        return std::nullopt;
    const std::optional<TBox> preview = Find({canon->Payload.Start + 8, canon->Payload.Length - 8}, FourCc("PRVW"));
    if (!preview)
        return std::nullopt;
    // Two unknown fields, the width and height, one more unknown field, the JPEG's length and
    // the JPEG itself.
    TPayloadReader fields(File, preview->Payload);
    if (!fields.Number(4) || !fields.Number(2) || !fields.Number(2) || !fields.Number(2) || !fields.Number(2))
        return std::nullopt;
    const std::optional<std::uint64_t> length = fields.Number(4);
    if (!length || *length == 0 || !Inside(preview->Payload, fields.Position(), *length))
        return std::nullopt;
    return TByteRange{fields.Position(), *length};
}
