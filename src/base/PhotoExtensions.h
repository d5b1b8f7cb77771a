// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The photos and videos Quillmark takes, by extension: the one list that the analysis, the
// folder scan, drops, the open dialog and the command line's help all follow. Extensions carry
// their dot and are written in lower case; a file's extension is compared without regard to
// ASCII case.

// A record is a photo (its date from EXIF) or a video (its date from the movie's boxes).
enum class TMediaKind : std::uint8_t {
    mkPhoto = 0,
    mkVideo = 1,
};

// The groups the open dialog offers one filter each.
enum class TExtensionFamily : std::uint8_t {
    efJpeg = 0,
    efRaw = 1,   // TIFF and the RAW formats, Fujifilm's RAF, Canon's CR3
    efHeif = 2,  // HEIF and AVIF
    efVideo = 3, // QuickTime and MP4 videos
};

// The extensions of one family, in the list's order.
const std::vector<std::string> &ExtensionsOf(TExtensionFamily family);
// JPEG first, then TIFF and the RAW formats built on it, Fujifilm's RAF, Canon's CR3, HEIF
// and AVIF.
const std::vector<std::string> &PhotoExtensions();
// ".jpg", ".jpeg", ".jpe".
const std::vector<std::string> &JpegExtensions();
// The photo extensions, then the video extensions when videos are taken: what a folder scan
// looks for.
const std::vector<std::string> &MediaExtensions(bool videos);
// The extension (with its dot) is one of PhotoExtensions.
bool IsPhotoExtension(std::string_view extension);
// The kind of the extension (with its dot); none for an extension of neither list.
std::optional<TMediaKind> MediaKindOf(std::string_view extension);
// The extension is taken: a photo's, or a video's when videos are taken.
bool IsMediaExtension(std::string_view extension, bool videos);
// The extension of the last name in path, with its dot; empty when that name has none.
std::string_view ExtensionOf(std::string_view path);
