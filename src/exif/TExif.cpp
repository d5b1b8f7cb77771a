// SPDX-License-Identifier: GPL-3.0-or-later

#include "exif/TExif.h"

#include "exif/X3fProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// A JPEG file's own markers (the byte after FF).
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

// Bounds the marker walk: real files carry a few dozen segments before the picture data.
constexpr int kMaxSegmentSteps = 1000;

// The TIFF data starts after FF E1, the 2-byte length and the identifier "Exif\0\0".
constexpr std::uint32_t kTiffBaseFromMarker = 10;

// A Fujifilm RAF's first 16 bytes, and where its header gives the embedded JPEG's position
// and length.
constexpr std::uint8_t kRafMagic[16] = {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 'C', 'C', 'D', '-', 'R', 'A', 'W', ' '};
constexpr std::uint32_t kRafJpegField = 84;

// Minolta's MRW and Sigma's X3F start with these.
constexpr std::uint8_t kMrwMagic[4] = {0, 'M', 'R', 'M'};
constexpr std::uint8_t kMrwTiffBlock[4] = {0, 'T', 'T', 'W'};
constexpr std::uint8_t kX3fMagic[4] = {'F', 'O', 'V', 'b'};
// An MRW holds five or six blocks before its picture data.
constexpr int kMaxMrwBlocks = 64;

// The last position the reader's 32-bit file model can set (2^31 - 1).
constexpr std::uint64_t kLastPosition = 0x7FFFFFFF;

// Bounds the directories visited for previews: a RAW has a handful.
constexpr int kMaxPreviewDirectories = 32;

// A text is read with a 16-bit byte counter: no text is longer than this.
constexpr std::size_t kMaxTextLength = 65535;

// IFD0 that declares no entries is read as if it declared this many; the zero tag after its
// real entries (the next-directory offset of a single-directory file) ends it.
constexpr std::uint16_t kDefaultIfd0Count = 100;

// ShutterSpeedValue at or above this cannot be a real exposure; it reads as one second.
constexpr float kShutterSpeedLimit = 65535.0f;
// 2^n overflows the extended range from here on.
constexpr long long kPowerLimit = 16384;

constexpr std::string_view OrientationTexts[9] = {
    "Normal",
    "Mirrored",
    "Rotated 180",
    "Rotated 180, mirrored",
    "Rotated 90 left, mirrored",
    "Rotated 90 right",
    "Rotated 90 right, mirrored",
    "Rotated 90 left",
    "Unknown",
};

constexpr std::string_view ExposureProgramTexts[9] = {
    "Unknown",          "Manual Control", "Normal Program", "Aperture Priority", "Shutter Priority",
    "Creative Program", "Action Program", "Portrait Mode",  "Landscape Mode",
};

constexpr std::string_view MeteringModeTexts[8] = {
    "Unknown", "Average", "Center Weighted Average", "Spot", "Multi Spot", "Pattern", "Partial", "Other",
};

std::string_view LightSourceName(std::uint32_t code)
{
    switch (code) {
    case 1:
        return "Daylight";
    case 2:
        return "Flourescent"; // spelled so in the texts users of this class compare with
    case 3:
        return "Tungsten";
    case 10:
        return "Flash";
    case 17:
        return "Standard Light A";
    case 18:
        return "Standard Light B";
    case 19:
        return "Standard Light C";
    case 20:
        return "D55";
    case 21:
        return "D65";
    case 22:
        return "D75";
    case 255:
        return "Other";
    default:
        return "Unknown";
    }
}

std::string_view FlashName(std::uint32_t code)
{
    switch (code) {
    case 1:
        return "Flash";
    case 5:
        return "Flash No Strobe";
    case 7:
        return "Flash Strobe";
    case 25:
        return "Flash (Auto)";
    default:
        return "No Flash";
    }
}

// numerator / denominator with exactly two decimals and a point, then one trailing zero
// dropped: "2.8", "4.0", "2.97". The rule is: take the quotient in extended precision to 18
// significant digits, then round half up at the second decimal, so that 17/8 = 2.125 gives
// 2.13 where the C library's round-half-even printing would give 2.12. Integer arithmetic
// gives the same digits without formatting a float: a quotient of two 32-bit numbers is
// either exactly on a half-hundredth or at least 1 / (200 * numerator) of its own size away
// from one, far more than the 10^-17 by which the 18-digit rounding can move it, so the
// exact rational rounds the same way.
std::string DecimalText(std::uint32_t numerator, std::uint32_t denominator)
{
    const std::uint64_t hundredths = (200 * std::uint64_t(numerator) + denominator) / (2 * std::uint64_t(denominator));
    const unsigned cents = unsigned(hundredths % 100);
    std::string text = std::to_string(hundredths / 100) + '.' + char('0' + cents / 10);
    if (cents % 10 != 0)
        text += char('0' + cents % 10);
    return text;
}

// 2^n for n from 0 to 16383: every digit while it fits 64 bits ("9223372036854775808"),
// beyond that "2^n". The full digits of the larger powers run to thousands of characters and
// take the C library milliseconds each to write, which a file with thousands of such entries
// would turn into minutes; no camera writes such a value.
std::string PowerOfTwoText(int n)
{
    if (n < 64)
        return std::to_string(std::uint64_t(1) << n);
    return "2^" + std::to_string(n);
}

} // namespace

TExif::TExif()
{
    Clear();
}

void TExif::Clear()
{
    ImageDescription.clear();
    Make.clear();
    Model.clear();
    Orientation = 0;
    OrientationText.clear();
    Copyright.clear();
    ExifSegmentFound = false;
    DateTime.clear();
    DateTimeOriginal.clear();
    DateTimeDigitized.clear();
    SubSecTime.clear();
    SubSecTimeOriginal.clear();
    SubSecTimeDigitized.clear();
    LensModel.clear();
    UserComment.clear();
    ExposureTimeText.clear();
    FNumberText.clear();
    ShutterSpeedValueText.clear();
    ApertureValueText.clear();
    MaxApertureValueText.clear();
    ExposureProgram = 0;
    ExposureProgramText.clear();
    PixelXDimension = 0;
    PixelYDimension = 0;
    XResolution = 0;
    YResolution = 0;
    MeteringMode = 0;
    MeteringModeText.clear();
    LightSource = 0;
    LightSourceText.clear();
    Flash = 0;
    FlashText.clear();
    ISOSpeedRatings = 0;
    Software.clear();
    Artist.clear();
    CompressedBitsPerPixelText.clear();
    ExposureTime.reset();
    FNumber.reset();
    ShutterSpeedValue.reset();
    ApertureValue.reset();
    ExifIFDPointer = 0;
}

bool TExif::ReadFromFile(const std::string &path)
{
    return ReadOpened(ImageFile.Open(path));
}

bool TExif::ReadFromDescriptor(int handle, std::uint64_t *headHash)
{
    return ReadOpened(ImageFile.Adopt(handle), headHash);
}

bool TExif::ReadOpened(TImageFile::TOpenResult opened, std::uint64_t *headHash)
{
    if (headHash)
        *headHash = opened == TImageFile::TOpenResult::Opened ? ImageFile.HeadHash() : 0;
    if (opened == TImageFile::TOpenResult::Missing)
        return false; // the fields keep what the previous file left
    Clear();
    if (opened == TImageFile::TOpenResult::Failed)
        return false;
    const bool walked = Walk();
    ImageFile.Close(); // closed at once, so that the file can be renamed right after
    return walked;
}

// The container is told by its first bytes, not by the file's extension: a photo renamed to
// another extension (a phone's JPEG saved as ".heic") is still read.
bool TExif::Walk()
{
    std::uint8_t start[16];
    if (!ImageFile.Seek(0) || !ImageFile.Read(start, 2))
        return false;
    if (start[0] == 0xFF && start[1] == 0xD8)
        return WalkJpeg(0);
    if (!ImageFile.Read(start + 2, 6))
        return true; // too short for any other container
    if (IsTiffHeader(start)) {
        ExifSegmentFound = true;
        TiffBase = 0;
        return WalkTiff();
    }
    if (std::memcmp(start, kMrwMagic, sizeof kMrwMagic) == 0)
        return WalkMrw();
    if (std::memcmp(start, kX3fMagic, sizeof kX3fMagic) == 0)
        return WalkX3f();
    TIsoBoxes boxes(ImageFile);
    if (boxes.IsIsoMedia())
        return WalkIsoMedia(boxes);
    if (ImageFile.Read(start + 8, 8) && std::memcmp(start, kRafMagic, sizeof start) == 0)
        return WalkRaf();
    return true; // no container that carries EXIF data
}

// A Minolta MRW: "\0MRM" and the big-endian length of the blocks before the picture data,
// each block a four-byte name and a big-endian length; the "\0TTW" block holds a whole TIFF
// structure, IFD0 and the EXIF sub-directory, with its offsets counted from the block's data.
bool TExif::WalkMrw()
{
    std::uint8_t head[8];
    if (!ImageFile.ReadBytesAt(0, head, sizeof head))
        return true;
    const auto number = [](const std::uint8_t *bytes) {
        return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    };
    const std::uint64_t end =
        std::min<std::uint64_t>(sizeof head + std::uint64_t(number(head + 4)), ImageFile.FileSize());
    std::uint64_t at = sizeof head;
    for (int block = 0; block < kMaxMrwBlocks && at <= end && end - at >= sizeof head; ++block) {
        if (!ImageFile.ReadBytesAt(at, head, sizeof head))
            return false;
        if (std::memcmp(head, kMrwTiffBlock, sizeof kMrwTiffBlock) == 0) {
            if (at + sizeof head > kLastPosition)
                return true;
            ExifSegmentFound = true;
            TiffBase = std::uint32_t(at + sizeof head);
            return WalkTiff();
        }
        at += sizeof head + std::uint64_t(number(head + 4));
    }
    return true;
}

bool TExif::WalkX3f()
{
    TX3fProperties properties;
    if (!ReadX3fProperties(ImageFile, properties))
        return true;
    ExifSegmentFound = true;
    DateTimeOriginal = std::move(properties.DateTimeOriginal);
    Make = std::move(properties.Make);
    Model = std::move(properties.Model);
    return true;
}

// A Fujifilm RAF starts with its own header, which gives the position of a whole JPEG (with
// its EXIF segment) as a big-endian number at byte 84.
bool TExif::WalkRaf()
{
    const std::optional<TByteRange> jpeg = RafJpeg();
    return !jpeg || WalkJpeg(std::uint32_t(jpeg->Start));
}

std::optional<TByteRange> TExif::RafJpeg()
{
    std::uint8_t fields[8];
    if (!ImageFile.Seek(kRafJpegField) || !ImageFile.Read(fields, sizeof fields))
        return std::nullopt;
    const auto number = [](const std::uint8_t *bytes) {
        return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    };
    return TByteRange{number(fields), number(fields + 4)};
}

std::vector<TByteRange> TExif::FindPreviews(const std::string &path)
{
    std::vector<TByteRange> found;
    if (ImageFile.Open(path) != TImageFile::TOpenResult::Opened)
        return found;
    const bool keptOrder = BigEndian;
    std::uint8_t start[16];
    if (ImageFile.Seek(0) && ImageFile.Read(start, 8)) {
        TIsoBoxes boxes(ImageFile);
        if (IsTiffHeader(start)) {
            TiffBase = 0;
            int budget = kMaxPreviewDirectories;
            if (const std::optional<std::uint32_t> ifd0 = TiffHeader())
                CollectPreviews(*ifd0, budget, found);
        } else if (boxes.IsIsoMedia()) {
            if (const std::optional<TByteRange> preview = boxes.CanonPreview())
                AddPreview(preview->Start, preview->Length, found);
        } else if (start[0] == 0xFF && start[1] == 0xD8) {
            // A JPEG photo's thumbnail: the JPEG that the directory after IFD0 points at.
            if (const std::optional<TByteRange> segment = FindExifSegment(0)) {
                TiffBase = std::uint32_t(segment->Start) + kTiffBaseFromMarker;
                int budget = kMaxPreviewDirectories;
                if (const std::optional<std::uint32_t> ifd0 = TiffHeader())
                    CollectPreviews(*ifd0, budget, found);
            }
        } else if (ImageFile.Read(start + 8, 8) && std::memcmp(start, kRafMagic, sizeof start) == 0) {
            if (const std::optional<TByteRange> jpeg = RafJpeg())
                AddPreview(jpeg->Start, jpeg->Length, found);
        }
    }
    ImageFile.Close();
    BigEndian = keptOrder;
    std::stable_sort(found.begin(), found.end(),
                     [](const TByteRange &a, const TByteRange &b) { return a.Length > b.Length; });
    return found;
}

// A RAW keeps its previews as JPEGs that a directory points at in one of three ways: the
// JPEGInterchangeFormat pair, a single strip of a JPEG-compressed image (DNG previews, Canon's
// IFD0) or Panasonic's JpgFromRaw tag, whose value is the JPEG itself. A strip of the raw data
// (colour filter array or linear raw) is no preview, though it may be JPEG-compressed too.
void TExif::CollectPreviews(std::uint32_t offset, int &budget, std::vector<TByteRange> &found)
{
    if (budget <= 0)
        return;
    --budget;
    std::uint8_t countBytes[2];
    if (!ImageFile.Seek(TiffBase + offset) || !ImageFile.Read(countBytes, 2))
        return;
    const std::uint16_t count = Order16(countBytes);
    std::uint32_t jpegStart = 0, jpegLength = 0, stripStart = 0, stripLength = 0, compression = 0, photometric = 0;
    std::vector<std::uint32_t> subDirectories;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::optional<TIfdEntry> entry = ReadEntry();
        if (!entry)
            return;
        switch (entry->Tag) {
        case 0x002E: // JpgFromRaw
            AddPreview(TiffBase + std::uint64_t(entry->ValueOffset), entry->Count, found);
            break;
        case 0x0103:
            compression = entry->ValueOffset;
            break;
        case 0x0106:
            photometric = entry->ValueOffset;
            break;
        case 0x0111:
            stripStart = entry->Count == 1 ? entry->ValueOffset : 0;
            break;
        case 0x0117:
            stripLength = entry->Count == 1 ? entry->ValueOffset : 0;
            break;
        case 0x0201:
            jpegStart = entry->ValueOffset;
            break;
        case 0x0202:
            jpegLength = entry->ValueOffset;
            break;
        case 0x014A: // SubIFDs: one offset in the entry, or a list of them at its offset
            for (std::uint32_t k = 0; k < entry->Count && k < std::uint32_t(kMaxPreviewDirectories); ++k) {
                const std::optional<std::uint32_t> sub =
                    entry->Count == 1 ? entry->ValueOffset : ReadLong(TiffBase + entry->ValueOffset + 4 * k);
                if (sub && *sub != 0)
                    subDirectories.push_back(*sub);
            }
            break;
        default:
            break;
        }
    }
    std::uint8_t nextBytes[4];
    const std::uint32_t next = ImageFile.Read(nextBytes, sizeof nextBytes) ? Order32(nextBytes) : 0;
    if (jpegStart != 0 && jpegLength != 0)
        AddPreview(TiffBase + std::uint64_t(jpegStart), jpegLength, found);
    const bool rawData = photometric == 32803 || photometric == 34892;
    if ((compression == 6 || compression == 7) && !rawData && stripStart != 0 && stripLength != 0)
        AddPreview(TiffBase + std::uint64_t(stripStart), stripLength, found);
    for (const std::uint32_t sub : subDirectories)
        CollectPreviews(sub, budget, found);
    if (next != 0)
        CollectPreviews(next, budget, found);
}

void TExif::AddPreview(std::uint64_t start, std::uint64_t length, std::vector<TByteRange> &found)
{
    const std::uint64_t size = ImageFile.FileSize();
    if (length < 4 || start > size || length > size - start || start > kLastPosition)
        return;
    const std::uint32_t back = ImageFile.Position();
    std::uint8_t soi[2];
    if (ImageFile.Seek(std::uint32_t(start)) && ImageFile.Read(soi, 2) && soi[0] == 0xFF && soi[1] == 0xD8)
        found.push_back({start, length});
    ImageFile.Seek(back);
}

// HEIF and AVIF keep their EXIF data as an item of the "meta" box; Canon's CR3 keeps IFD0 and
// the EXIF sub-directory as two separate TIFF structures in boxes of its own.
bool TExif::WalkIsoMedia(TIsoBoxes &boxes)
{
    if (const std::optional<TByteRange> item = boxes.HeifExifItem()) {
        // The item starts with the offset of the TIFF header from the end of that field
        // (usually 6, over "Exif\0\0").
        std::uint8_t field[4];
        if (item->Length < 4 || item->Start + 4 > kLastPosition || !ImageFile.Seek(std::uint32_t(item->Start))
            || !ImageFile.Read(field, sizeof field))
            return true;
        const std::uint64_t skip = std::uint64_t(field[0]) << 24 | field[1] << 16 | field[2] << 8 | field[3];
        if (skip > item->Length - 4 || item->Start + 4 + skip > kLastPosition)
            return true;
        ExifSegmentFound = true;
        TiffBase = std::uint32_t(item->Start + 4 + skip);
        ImageFile.Load(TiffBase, std::size_t(std::min<std::uint64_t>(item->Length - 4 - skip, 0xFFFF)));
        return WalkTiff();
    }
    const std::optional<TByteRange> ifd0 = boxes.CanonTiff('1');
    if (!ifd0 || ifd0->Start > kLastPosition)
        return true;
    ExifSegmentFound = true;
    const std::optional<TByteRange> exif = boxes.CanonTiff('2');
    TiffBase = std::uint32_t(ifd0->Start);
    std::optional<std::uint32_t> first = TiffHeader();
    if (!first || !WalkDirectory(TiffBase + *first, true))
        return false;
    if (!exif || exif->Start > kLastPosition)
        return true;
    TiffBase = std::uint32_t(exif->Start);
    first = TiffHeader();
    return first && WalkDirectory(TiffBase + *first, false);
}

// A TIFF file and most RAW formats start with a TIFF header: the byte order "II" or "MM", then
// 42 in that order, or a maker's own number in its place (Olympus "RO" and "RS", Panasonic 85).
bool TExif::IsTiffHeader(const std::uint8_t *bytes)
{
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    if (!little && !(bytes[0] == 'M' && bytes[1] == 'M'))
        return false;
    const std::uint16_t magic =
        little ? std::uint16_t(bytes[3] << 8 | bytes[2]) : std::uint16_t(bytes[2] << 8 | bytes[3]);
    return magic == 42 || magic == 0x4F52 || magic == 0x5352 || magic == 0x55;
}

bool TExif::WalkJpeg(std::uint32_t start)
{
    const std::optional<TByteRange> segment = FindExifSegment(start);
    if (!segment)
        return true; // not a JPEG, or a JPEG without EXIF data
    ExifSegmentFound = true;
    TiffBase = std::uint32_t(segment->Start) + kTiffBaseFromMarker;
    // Offsets point into the segment itself as a rule: have all of it in memory.
    ImageFile.Load(std::uint32_t(segment->Start), std::uint32_t(segment->Length));
    return WalkTiff();
}

std::optional<TByteRange> TExif::FindExifSegment(std::uint32_t start)
{
    std::uint8_t soi[2];
    if (!ImageFile.Seek(start) || !ImageFile.Read(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return std::nullopt;

    // Step over the segments that precede the EXIF segment (JFIF, ICC profiles, XMP, comments,
    // maker segments) by their length fields: a scan for the bytes FF E1 would stop inside one
    // of them, and an APP1 that carries XMP is not EXIF data.
    std::uint32_t position = start + 2;
    for (int step = 0; step < kMaxSegmentSteps; ++step) {
        std::uint8_t marker[2];
        if (!ImageFile.Seek(position) || !ImageFile.Read(marker, 2) || marker[0] != 0xFF)
            return std::nullopt; // the file ends, or this is no marker: no EXIF data
        const std::uint8_t code = marker[1];
        if (code == 0xFF) { // a fill byte before a marker
            position += 1;
            continue;
        }
        if (code == 0x00 || code == kStartOfScan || code == kEndOfImage)
            return std::nullopt;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) { // markers without a length
            position += 2;
            continue;
        }
        std::uint8_t length[2];
        if (!ImageFile.Read(length, 2))
            return std::nullopt;
        const std::uint32_t segmentLength = std::uint32_t(length[0]) << 8 | length[1];
        if (segmentLength < 2)
            return std::nullopt;
        if (code == kApp1 && segmentLength >= 8) {
            char id[6];
            if (!ImageFile.Read(id, sizeof id))
                return std::nullopt;
            if (std::memcmp(id, "Exif\0\0", sizeof id) == 0)
                return TByteRange{position, 2 + std::uint64_t(segmentLength)};
        }
        position += 2 + segmentLength;
    }
    return std::nullopt;
}

// IFD0 and the EXIF sub-directory of the TIFF structure at TiffBase.
bool TExif::WalkTiff()
{
    const std::optional<std::uint32_t> ifd0 = TiffHeader();
    if (!ifd0 || !WalkDirectory(TiffBase + *ifd0, true))
        return false;
    if (ExifIFDPointer == 0)
        return true;
    return WalkDirectory(TiffBase + ExifIFDPointer, false);
}

// Byte-order mark, magic number (not checked here) and the first directory's offset; the two
// bytes after them must exist too. Sets the byte order; no value when the bytes are missing.
std::optional<std::uint32_t> TExif::TiffHeader()
{
    std::uint8_t header[10];
    if (!ImageFile.Seek(TiffBase) || !ImageFile.Read(header, sizeof header))
        return std::nullopt;
    BigEndian = header[0] == 0x4D && header[1] == 0x4D;
    return Order32(header + 4);
}

// Reads a directory's entries until its count is spent or a zero tag comes. Positions wrap
// modulo 2^32 as 32-bit file positions do; one that cannot be set fails the walk.
bool TExif::WalkDirectory(std::uint32_t position, bool isIfd0)
{
    std::uint8_t countBytes[2];
    if (!ImageFile.Seek(position) || !ImageFile.Read(countBytes, 2))
        return false;
    std::uint16_t count = Order16(countBytes);
    if (count == 0) {
        if (!isIfd0)
            return true;
        count = kDefaultIfd0Count;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::optional<TIfdEntry> entry = ReadEntry();
        if (!entry)
            return false;
        if (entry->Tag == 0)
            return true;
        if (!(isIfd0 ? HandleIfd0Entry(*entry) : HandleExifEntry(*entry)))
            return false;
    }
    return true;
}

std::optional<TIfdEntry> TExif::ReadEntry()
{
    std::uint8_t bytes[12];
    if (!ImageFile.Read(bytes, sizeof bytes))
        return std::nullopt;
    TIfdEntry entry;
    entry.Tag = Order16(bytes);
    entry.DataType = Order16(bytes + 2);
    entry.Count = Order32(bytes + 4);
    switch (entry.DataType) {
    case 1: // BYTE: the first byte of the value field
        entry.ValueOffset = bytes[8];
        break;
    case 3: // SHORT: the first two bytes, all 16 bits (a PixelXDimension of 640 stays 640)
        entry.ValueOffset = Order16(bytes + 8);
        break;
    default:
        entry.ValueOffset = Order32(bytes + 8);
        break;
    }
    return entry;
}

bool TExif::HandleIfd0Entry(const TIfdEntry &entry)
{
    switch (entry.Tag) {
    case 0x010E:
        return ReadTextTag(entry, ImageDescription);
    case 0x010F:
        return ReadTextTag(entry, Make);
    case 0x0110:
        return ReadTextTag(entry, Model);
    case 0x0112:
        Orientation = std::uint8_t(entry.ValueOffset);
        OrientationText = OrientationTexts[Orientation >= 1 && Orientation <= 8 ? Orientation - 1 : 8];
        return true;
    case 0x011A:
    case 0x011B: {
        // Resolutions are rationals; only the numerator is kept.
        const std::optional<std::uint32_t> numerator = ReadLong(TiffBase + entry.ValueOffset);
        if (!numerator)
            return false;
        (entry.Tag == 0x011A ? XResolution : YResolution) = *numerator;
        return true;
    }
    case 0x0131:
        return ReadTextTag(entry, Software);
    case 0x0132:
        return ReadTextTag(entry, DateTime);
    case 0x013B:
        return ReadTextTag(entry, Artist);
    case 0x8298:
        return ReadTextTag(entry, Copyright);
    case 0x8769:
        ExifIFDPointer = entry.ValueOffset;
        return true;
    default:
        return true;
    }
}

bool TExif::HandleExifEntry(const TIfdEntry &entry)
{
    const std::uint32_t valuePosition = TiffBase + entry.ValueOffset;
    const auto decimal = [&](std::string &field) {
        const std::optional<std::string> text = ReadRationalText(valuePosition, true);
        if (text)
            field = std::move(*text);
        return text.has_value();
    };
    // The code fields keep the low byte; the texts are chosen by the whole value, so a code
    // above 255 gets its table's "any other" text.
    const std::uint32_t code = entry.ValueOffset;
    switch (entry.Tag) {
    case 0x829A: {
        ExposureTime = RationalNumber(valuePosition, false);
        const std::optional<std::string> text = ReadRationalText(valuePosition, false);
        if (!text)
            return false;
        ExposureTimeText = std::move(*text) + " seconds";
        return true;
    }
    case 0x829D:
        FNumber = RationalNumber(valuePosition, false);
        return decimal(FNumberText);
    case 0x8822:
        ExposureProgram = std::uint8_t(code);
        ExposureProgramText = ExposureProgramTexts[code <= 8 ? code : 0];
        return true;
    case 0x8827:
        ISOSpeedRatings = std::uint16_t(code);
        return true;
    case 0x9003:
        return ReadTextTag(entry, DateTimeOriginal);
    case 0x9004:
        return ReadTextTag(entry, DateTimeDigitized);
    case 0x9102:
        return decimal(CompressedBitsPerPixelText);
    case 0x9201:
        ShutterSpeedValue = RationalNumber(valuePosition, true);
        ShutterSpeedValueText = ShutterSpeedText(valuePosition);
        return true;
    case 0x9202:
        ApertureValue = RationalNumber(valuePosition, false);
        return decimal(ApertureValueText);
    case 0x9205:
        return decimal(MaxApertureValueText);
    case 0x9207:
        MeteringMode = std::uint8_t(code);
        MeteringModeText = MeteringModeTexts[code <= 7 ? code : 0];
        return true;
    case 0x9208:
        LightSource = std::uint8_t(code);
        LightSourceText = LightSourceName(code);
        return true;
    case 0x9209:
        Flash = std::uint8_t(code);
        FlashText = FlashName(code);
        return true;
    case 0x9286:
        return ReadTextTag(entry, UserComment);
    case 0x9290:
        return ReadTextTag(entry, SubSecTime);
    case 0x9291:
        return ReadTextTag(entry, SubSecTimeOriginal);
    case 0x9292:
        return ReadTextTag(entry, SubSecTimeDigitized);
    case 0xA434:
        return ReadTextTag(entry, LensModel);
    case 0xA002:
        PixelXDimension = entry.ValueOffset;
        return true;
    case 0xA003:
        PixelYDimension = entry.ValueOffset;
        return true;
    default:
        return true;
    }
}

// A text of four bytes or fewer lies in the entry's own value field, the last four of the
// twelve bytes just read; a longer one at its offset from the TIFF base.
bool TExif::ReadTextTag(const TIfdEntry &entry, std::string &field)
{
    const std::uint32_t position = entry.Count <= 4 ? ImageFile.Position() - 4 : TiffBase + entry.ValueOffset;
    return ReadString(position, entry.Count, field);
}

bool TExif::ReadString(std::uint32_t position, std::uint32_t count, std::string &text)
{
    const std::uint32_t back = ImageFile.Position();
    if (!ImageFile.Seek(position))
        return false;
    text.clear();
    if (count > 0) {
        // The count normally includes a terminating zero, but a text that fills its count
        // without one is legal too ("2005:08:13 09:47:23" in 19 bytes): all counted bytes are
        // the text's, up to the first zero.
        const std::size_t limit = std::min<std::size_t>(count, kMaxTextLength);
        const std::string_view bytes = ImageFile.Peek(limit);
        const std::size_t zero = bytes.find('\0');
        if (zero != std::string_view::npos)
            text.assign(bytes.substr(0, zero));
        else if (bytes.size() == limit)
            text.assign(bytes);
        // else the text runs past the end of the file: it stays empty
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.pop_back();
    ImageFile.Seek(back);
    return true;
}

std::optional<std::uint32_t> TExif::ReadLong(std::uint32_t position)
{
    const std::uint32_t back = ImageFile.Position();
    if (!ImageFile.Seek(position))
        return std::nullopt;
    std::uint8_t bytes[4];
    const std::uint32_t value = ImageFile.Read(bytes, sizeof bytes) ? Order32(bytes) : 0;
    ImageFile.Seek(back);
    return value;
}

std::optional<std::string> TExif::ReadRationalText(std::uint32_t position, bool AsDecimal)
{
    const std::uint32_t back = ImageFile.Position();
    if (!ImageFile.Seek(position))
        return std::nullopt;
    std::uint8_t bytes[8];
    std::string text;
    if (ImageFile.Read(bytes, sizeof bytes)) {
        const std::uint32_t numerator = Order32(bytes);
        const std::uint32_t denominator = Order32(bytes + 4);
        if (!AsDecimal)
            text = std::to_string(numerator) + "/" + std::to_string(denominator);
        else if (denominator != 0)
            text = DecimalText(numerator, denominator);
    }
    ImageFile.Seek(back);
    return text;
}

std::optional<float> TExif::ReadRationalFloat(std::uint32_t position)
{
    const std::uint32_t back = ImageFile.Position();
    if (!ImageFile.Seek(position))
        return std::nullopt;
    std::uint8_t bytes[8];
    float value = 0;
    if (ImageFile.Read(bytes, sizeof bytes)) {
        const auto numerator = std::int32_t(Order32(bytes));
        const auto denominator = std::int32_t(Order32(bytes + 4));
        if (denominator != 0)
            value = float((long double)numerator / denominator);
    }
    ImageFile.Seek(back);
    return value;
}

std::optional<double> TExif::RationalNumber(std::uint32_t position, bool isSigned)
{
    const std::uint32_t back = ImageFile.Position();
    std::uint8_t bytes[8];
    std::optional<double> value;
    if (ImageFile.Seek(position) && ImageFile.Read(bytes, sizeof bytes)) {
        const std::uint32_t numerator = Order32(bytes);
        const std::uint32_t denominator = Order32(bytes + 4);
        if (denominator != 0 && isSigned)
            value = double(std::int32_t(numerator)) / double(std::int32_t(denominator));
        else if (denominator != 0)
            value = double(numerator) / double(denominator);
    }
    ImageFile.Seek(back);
    return value;
}

// ShutterSpeedValue is an APEX value v: the exposure lasts 1 / 2^v seconds. v is rounded to a
// whole number, halves to the even neighbour; from 0 up the text is "1/2^n seconds", below 0
// (one second or longer) "2^-n seconds". Anything that fails here only empties this text.
std::string TExif::ShutterSpeedText(std::uint32_t position)
{
    const std::optional<float> value = ReadRationalFloat(position);
    if (!value)
        return {};
    if (*value >= kShutterSpeedLimit)
        return "1 seconds";
    const auto n = (long long)std::nearbyint(*value);
    if (n >= kPowerLimit || -n >= kPowerLimit)
        return {};
    if (n < 0)
        return PowerOfTwoText(int(-n)) + " seconds";
    return "1/" + PowerOfTwoText(int(n)) + " seconds";
}

std::uint32_t TExif::SwapBytes32(std::uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

std::uint16_t TExif::Order16(const std::uint8_t *bytes) const
{
    return BigEndian ? std::uint16_t(bytes[0] << 8 | bytes[1]) : std::uint16_t(bytes[1] << 8 | bytes[0]);
}

std::uint32_t TExif::Order32(const std::uint8_t *bytes) const
{
    const std::uint32_t little = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
                                 | std::uint32_t(bytes[3]) << 24;
    return BigEndian ? SwapBytes32(little) : little;
}
