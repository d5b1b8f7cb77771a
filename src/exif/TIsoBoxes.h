// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exif/TImageFile.h"

#include <cstdint>
#include <optional>

// A stretch of a file: where it starts and how many bytes it holds.
struct TByteRange {
    std::uint64_t Start = 0;
    std::uint64_t Length = 0;
};

// Finds the few boxes of an ISO base media file (HEIF, AVIF, Canon's CR3) that hold a photo's
// EXIF data and preview, reading only their headers on the way. Every box is a 32-bit size
// and a four-letter type (a 64-bit size follows when the size is 1, the box runs to the end
// of its parent when it is 0, a 16-byte id follows the type "uuid"); a box is taken only when
// it lies wholly inside its parent, so a size field cannot lead a read out of the file or into
// a neighbour. The walk of one level stops after a bounded number of boxes.
class TIsoBoxes {
public:
    explicit TIsoBoxes(TImageFile &file) : File(file) {}

    // The file starts with an "ftyp" box.
    bool IsIsoMedia();
    // The payload of the HEIF "Exif" item named in the "meta" box: a 32-bit offset to the TIFF
    // header, then the EXIF data. Only an item stored in one extent (in the file or in the
    // "meta" box's own "idat") is taken.
    std::optional<TByteRange> HeifExifItem();
    // The payloads of Canon's CMT1 (a TIFF structure whose first directory is IFD0) and CMT2
    // (one whose first directory is the EXIF sub-directory) in the "moov" box.
    std::optional<TByteRange> CanonTiff(char digit);
    // The JPEG of Canon's PRVW box, the largest preview a CR3 carries besides the raw data.
    std::optional<TByteRange> CanonPreview();

    struct TBox {
        std::uint32_t Type = 0;
        TByteRange Payload; // after the header (and after the uuid's id)
    };
    // The first box of type among those that fill range; for "uuid", the one with that id.
    std::optional<TBox> Find(TByteRange range, std::uint32_t type, const std::uint8_t *uuid = nullptr);
    TByteRange WholeFile() const { return {0, File.FileSize()}; }

    static constexpr std::uint32_t FourCc(const char (&text)[5])
    {
        return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16
               | std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
    }

private:
    std::optional<TByteRange> ItemExtent(const TBox &meta, std::uint32_t itemId);

    TImageFile &File;
};
