// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

// The photos Quillmark takes, by extension: the one list that the analysis, the folder scan,
// drops, the open dialog and the command line's help all follow. Extensions carry their dot
// and are written in lower case; a file's extension is compared without regard to ASCII case.

// JPEG first, then TIFF and the RAW formats built on it, Fujifilm's RAF, Canon's CR3, HEIF
// and AVIF.
const std::vector<std::string> &PhotoExtensions();
// ".jpg", ".jpeg", ".jpe".
const std::vector<std::string> &JpegExtensions();
// The extension (with its dot) is one of PhotoExtensions.
bool IsPhotoExtension(std::string_view extension);
// The extension of the last name in path, with its dot; empty when that name has none.
std::string_view ExtensionOf(std::string_view path);
