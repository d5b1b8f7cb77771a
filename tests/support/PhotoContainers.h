// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JpegBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Wraps EXIF data (the TIFF data of a JpegBuilder) and JPEG pictures in the containers of RAW
// and HEIF photos, and writes the boxes of QuickTime and MP4 videos, for tests, benchmarks and
// fuzzing seeds:
//
//     TiffAtStart(JpegBuilder(order).DateTimeOriginal(shot), TiffMagic::Panasonic)   // ".rw2"
//     Heif(JpegBuilder().DateTimeOriginal(shot).Tiff())                               // ".heic"
//     Cr3(ifd0.Tiff(), exifAsIfd0.Tiff(), previewJpeg)                                // ".cr3"
//     Raf(JpegBuilder().DateTimeOriginal(shot).Bytes())                               // ".raf"
//     Movie(MovieHeader(0, seconds) + UserData("\xA9day", "2019-07-01T21:05:09+0200"))  // ".mov"
namespace PhotoContainers {

// The number after the byte-order mark: 42 for TIFF and most RAW formats, Olympus's "RO" and
// Panasonic's 85 in its place.
enum class TiffMagic : std::uint16_t { Tiff = 42, Olympus = 0x4F52, Panasonic = 0x55 };

// The builder's TIFF data as a file, with the magic number replaced, and each (offset, bytes)
// written at that offset (the file padded with zeros up to it).
std::string TiffAtStart(const JpegBuilder &builder, TiffMagic magic = TiffMagic::Tiff,
                        const std::vector<std::pair<std::size_t, std::string>> &placed = {});

// A directory of LONG entries (tag, value) and a zero next-directory offset, in that byte order.
std::string Directory(JpegBuilder::ByteOrder order,
                      const std::vector<std::pair<std::uint16_t, std::uint32_t>> &entries);

// An ISO box, and a full box (version and flags before the payload).
std::string Box(std::string_view type, std::string_view payload);
std::string FullBox(std::string_view type, std::uint8_t version, std::string_view payload);

// A HEIF file: "ftyp", a "meta" box with a picture item and an "Exif" item whose data (a
// 32-bit offset of 6, "Exif\0\0", the TIFF data) lies in "mdat", or in "idat" with inIdat.
// With exifItem false the second item is of another type ("mime").
std::string Heif(const std::string &tiff, bool inIdat = false, bool exifItem = true);

// A CR3 file: "ftyp", "moov" with Canon's box holding CMT1 and CMT2, and Canon's preview box
// with a PRVW box around previewJpeg (left out when empty).
std::string Cr3(const std::string &ifd0Tiff, const std::string &exifTiff, const std::string &previewJpeg = {});

// A Fujifilm RAF: its header, which points at the whole JPEG that follows it.
std::string Raf(const std::string &jpeg);

// A Minolta MRW: its blocks, the "TTW" block holding the TIFF data, then picture data.
std::string Mrw(const std::string &tiff);

// A Sigma X3F: its header, the "PROP" section with these (name, value) texts (ASCII, written
// as UTF-16) and the section directory the file's last four bytes point at.
std::string X3f(const std::vector<std::pair<std::string, std::string>> &properties);

// A box with a 64-bit size (the 32-bit size field holds 1).
std::string LargeBox(std::string_view type, std::string_view payload);

// A movie header ("mvhd") of version 0 or 1 with the creation time (seconds since 1904) and
// a duration of ten seconds.
std::string MovieHeader(std::uint8_t version, std::uint64_t creation);
// Apple's metadata box: a handler, the "keys" table of the (key, value) pairs' names and the
// item list with their UTF-8 values. A full box as MP4 writes it, or QuickTime's plain box.
std::string KeyedMeta(const std::vector<std::pair<std::string, std::string>> &items, bool fullBox);
// A QuickTime user-data text box ("\xA9day", "\xA9mak"): length, language, text.
std::string UserDataText(std::string_view type, std::string_view text);
// "ftyp", then "moov" with the given children; with mdatFirst a media-data box of mdatBytes
// lies between them, otherwise it follows "moov".
std::string Movie(const std::string &moovChildren, bool mdatFirst = false, std::size_t mdatBytes = 64);

// A JPEG that libjpeg decodes, of the given size.
std::string SmallJpeg(int width, int height);

} // namespace PhotoContainers
