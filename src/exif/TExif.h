// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exif/TImageFile.h"
#include "exif/TIsoBoxes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One entry of a TIFF image file directory, as read: the value field holds the value itself
// when it fits in four bytes, otherwise an offset from the TIFF base.
struct TIfdEntry {
    std::uint16_t Tag = 0;
    std::uint16_t DataType =
        0;                   // TIFF field type: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED, 10 SRATIONAL
    std::uint32_t Count = 0; // number of values
    std::uint32_t ValueOffset = 0; // a BYTE or SHORT: its first value; otherwise the four bytes as a number
};

// Reads the EXIF data of one photo at a time and leaves what it found in the public fields.
// The container is told by the file's first bytes: a JPEG (the first APP1 segment that
// carries EXIF data), a TIFF structure at the file's start (TIFF and most RAW formats), a
// Fujifilm RAF (the EXIF segment of its embedded JPEG), an ISO base media file (the "Exif"
// item of a HEIF or AVIF, the CMT boxes of a Canon CR3), Minolta's MRW (the TIFF structure of
// its "TTW" block), Sigma's X3F (the maker, model and date of its property list). It visits IFD0 and the EXIF
// sub-directory (nothing else: no IFD1, GPS or interoperability directory) and keeps only the
// tags below. Texts are bytes exactly as stored in the file, trailing spaces and control
// characters cut.
//
// Usage: one instance, then for each file ReadFromFile and read the fields. Not shared
// between threads.
class TExif {
public:
    std::string ImageDescription; // 0x010E
    std::string Make;             // 0x010F
    std::string Model;            // 0x0110, the camera model
    std::uint8_t Orientation = 0; // 0x0112, low byte of the code
    std::string OrientationText;
    std::string Copyright;             // 0x8298
    bool ExifSegmentFound = false;     // EXIF data was found (set before its TIFF header is read)
    std::string DateTime;              // 0x0132
    std::string DateTimeOriginal;      // 0x9003, the shooting date as stored ("YYYY:MM:DD HH:MM:SS")
    std::string DateTimeDigitized;     // 0x9004
    std::string SubSecTime;            // 0x9290, the fraction of a second of DateTime, "05"
    std::string SubSecTimeOriginal;    // 0x9291, of DateTimeOriginal
    std::string SubSecTimeDigitized;   // 0x9292, of DateTimeDigitized
    std::string LensModel;             // 0xA434
    std::string UserComment;           // 0x9286, read as text (an "ASCII" prefix yields "ASCII")
    std::string ExposureTimeText;      // 0x829A, "1/60 seconds"
    std::string FNumberText;           // 0x829D, "2.8"
    std::string ShutterSpeedValueText; // 0x9201, "1/64 seconds", "4 seconds", "1/2^64 seconds"
    std::string ApertureValueText;     // 0x9202, "2.97"
    std::string MaxApertureValueText;  // 0x9205
    std::uint8_t ExposureProgram = 0;  // 0x8822, low byte of the code
    std::string ExposureProgramText;
    std::uint32_t PixelXDimension = 0; // 0xA002
    std::uint32_t PixelYDimension = 0; // 0xA003
    std::uint32_t XResolution = 0;     // 0x011A, numerator only
    std::uint32_t YResolution = 0;     // 0x011B, numerator only
    std::uint8_t MeteringMode = 0;     // 0x9207, low byte of the code
    std::string MeteringModeText;
    std::uint8_t LightSource = 0; // 0x9208, low byte of the code
    std::string LightSourceText;
    std::uint8_t Flash = 0; // 0x9209, low byte of the code
    std::string FlashText;
    std::uint16_t ISOSpeedRatings = 0;      // 0x8827
    std::string Software;                   // 0x0131
    std::string Artist;                     // 0x013B
    std::string CompressedBitsPerPixelText; // 0x9102, "4.0"
    // Four of the values above as numbers, for a caller that computes with them; no value when
    // the tag is absent or unreadable or its denominator is 0.
    std::optional<double> ExposureTime;      // 0x829A, in seconds
    std::optional<double> FNumber;           // 0x829D
    std::optional<double> ShutterSpeedValue; // 0x9201, APEX: the shutter is open 2^-v seconds
    std::optional<double> ApertureValue;     // 0x9202, APEX: the f-number is 2^(v/2)
    TImageFile ImageFile;                    // the file being read; open only inside ReadFromFile
    std::uint32_t ExifIFDPointer = 0;        // 0x8769, offset of the EXIF sub-directory; 0 = none seen
    bool BigEndian = false;                  // the TIFF data of the last file walked is big-endian

    // A fresh instance with every field cleared.
    TExif();
    TExif(const TExif &) = delete;
    TExif &operator=(const TExif &) = delete;

    // Empties every result field; ImageFile and BigEndian are left alone.
    void Clear();

    // Walks the file. True when the file was opened and walked without an I/O error, which
    // includes a file that is not a JPEG and a JPEG without EXIF data (ExifSegmentFound tells
    // those apart). False when the file does not exist (every field keeps what the previous
    // call left), cannot be opened (fields cleared), or a read of its structure failed
    // (fields read up to then kept). A single unreadable value only empties its own field.
    bool ReadFromFile(const std::string &path);
    // The same for a file the caller has opened for reading; the descriptor is closed.
    // headHash (optional): set to the file's head hash (base/HeadHash.h), 0 when it cannot be
    // read, from the same read that brings in the EXIF data.
    bool ReadFromDescriptor(int handle, std::uint64_t *headHash = nullptr);

    // The embedded JPEG previews of the photo at path, largest first: those the TIFF
    // directories point at (IFD0, the directories chained after it and their sub-directories,
    // in a RAW file or in a JPEG's EXIF segment, whose thumbnail is one), a RAF's JPEG, a CR3's
    // PRVW box. Only ranges that lie in the file and start like a JPEG
    // are given; none for a file that cannot be read or carries no preview. The EXIF fields
    // are left alone.
    std::vector<TByteRange> FindPreviews(const std::string &path);

    // The value readers below take an absolute file position and leave ImageFile's position as
    // they found it. No value (std::nullopt) means the position cannot be set (2^31 or more),
    // which ends the walk; a value whose bytes are missing gives the reader's failure value
    // (empty text or 0).

    // The 12-byte directory entry at the current position; the position moves past it.
    // No value when the file ends first.
    std::optional<TIfdEntry> ReadEntry();
    // Into text, a text of at most count bytes that ends at the first zero byte; trailing
    // bytes of 32 or less are cut. Empty if it runs past the file's end; false, text as it
    // was, when position lies outside the file. text keeps its room: the reader's fields are
    // filled again for every file.
    bool ReadString(std::uint32_t position, std::uint32_t count, std::string &text);
    // A 32-bit unsigned number in the file's byte order; 0 if unreadable.
    std::optional<std::uint32_t> ReadLong(std::uint32_t position);
    // An unsigned rational: as a decimal with two decimals and one trailing zero dropped
    // ("2.8", "4.0", "2.97"; empty for a zero denominator), or as a fraction "num/den".
    // Empty if unreadable.
    std::optional<std::string> ReadRationalText(std::uint32_t position, bool AsDecimal);
    // A signed rational as a single-precision float; 0 if unreadable or the denominator is 0.
    std::optional<float> ReadRationalFloat(std::uint32_t position);

    static std::uint32_t SwapBytes32(std::uint32_t value);

private:
    // ReadFromFile's work once the file is open, or not.
    bool ReadOpened(TImageFile::TOpenResult opened, std::uint64_t *headHash = nullptr);
    bool Walk();
    bool WalkJpeg(std::uint32_t start);
    // The EXIF APP1 segment of the JPEG at start: from its marker to its end.
    std::optional<TByteRange> FindExifSegment(std::uint32_t start);
    bool WalkRaf();
    bool WalkMrw();
    // Sigma's X3F: no TIFF structure, its camera and date from its property list.
    bool WalkX3f();
    bool WalkIsoMedia(TIsoBoxes &boxes);
    bool WalkTiff();
    std::optional<std::uint32_t> TiffHeader();
    static bool IsTiffHeader(const std::uint8_t *bytes);
    // The embedded JPEG of a RAF, as its header gives it.
    std::optional<TByteRange> RafJpeg();
    // Adds the previews of the directory at offset (from TiffBase), of the directories chained
    // after it and of its sub-directories; budget bounds the directories visited.
    void CollectPreviews(std::uint32_t offset, int &budget, std::vector<TByteRange> &found);
    void AddPreview(std::uint64_t start, std::uint64_t length, std::vector<TByteRange> &found);
    bool WalkDirectory(std::uint32_t position, bool isIfd0);
    bool HandleIfd0Entry(const TIfdEntry &entry);
    bool HandleExifEntry(const TIfdEntry &entry);
    bool ReadTextTag(const TIfdEntry &entry, std::string &field);
    std::string ShutterSpeedText(std::uint32_t position);
    // The rational at position as a number, its two halves read as signed or unsigned; no value
    // when its bytes are missing or its denominator is 0. The position is left as found.
    std::optional<double> RationalNumber(std::uint32_t position, bool isSigned);
    std::uint16_t Order16(const std::uint8_t *bytes) const;
    std::uint32_t Order32(const std::uint8_t *bytes) const;

    std::uint32_t TiffBase = 0;
};
