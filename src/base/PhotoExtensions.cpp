// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/PhotoExtensions.h"

#include "base/TextCompare.h"

#include <algorithm>

const std::vector<std::string> &JpegExtensions()
{
    static const std::vector<std::string> list = {".jpg", ".jpeg", ".jpe"};
    return list;
}

const std::vector<std::string> &PhotoExtensions()
{
    static const std::vector<std::string> list = {
        ".jpg", ".jpeg", ".jpe", ".dng", ".cr2", ".nef", ".nrw",  ".arw", ".sr2", ".srf",  ".orf",  ".rw2", ".pef",
        ".srw", ".erf",  ".3fr", ".iiq", ".mos", ".tif", ".tiff", ".raf", ".cr3", ".heic", ".heif", ".hif", ".avif"};
    return list;
}

bool IsPhotoExtension(std::string_view extension)
{
    const std::vector<std::string> &list = PhotoExtensions();
    return std::any_of(list.begin(), list.end(),
                       [extension](const std::string &known) { return SameTextBlind(extension, known); });
}

std::string_view ExtensionOf(std::string_view path)
{
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}
