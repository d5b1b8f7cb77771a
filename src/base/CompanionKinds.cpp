// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/CompanionKinds.h"

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"

#include <algorithm>
#include <iterator>

namespace {

bool OneOf(std::string_view extension, std::initializer_list<std::string_view> list)
{
    return std::any_of(list.begin(), list.end(),
                       [extension](std::string_view known) { return SameTextBlind(extension, known); });
}

// The endings of the files that follow a photo, in lower case: ".xmp" first, then ".thm",
// ".aae", then a live photo's videos.
constexpr std::string_view kSidecarEndings[] = {".xmp", ".thm", ".aae", ".mov", ".mp4"};
constexpr std::size_t kFirstVideoEnding = 3;
constexpr std::size_t kLongestSidecarEnding = 4;

bool IsVideoExtension(std::string_view extension)
{
    return std::any_of(std::begin(kSidecarEndings) + kFirstVideoEnding, std::end(kSidecarEndings),
                       [extension](std::string_view known) { return SameTextBlind(extension, known); });
}

} // namespace

int GroupRank(std::string_view extension)
{
    const std::vector<std::string> &jpeg = JpegExtensions();
    if (std::any_of(jpeg.begin(), jpeg.end(),
                    [extension](const std::string &known) { return SameTextBlind(extension, known); }))
        return 0;
    if (OneOf(extension, {".heic", ".heif", ".hif", ".avif"}))
        return 1;
    if (IsPhotoExtension(extension))
        return 2;
    return IsVideoExtension(extension) ? 3 : -1;
}

std::vector<std::string_view> SidecarStems(std::string_view name)
{
    std::vector<std::string_view> stems;
    const std::string_view last = ExtensionOf(name);
    const std::string_view stem = name.substr(0, name.size() - last.size());
    if (stem.empty())
        return stems;
    // Every name of a folder is asked: the ending is folded once and compared byte for byte.
    if (last.size() > kLongestSidecarEnding)
        return stems;
    char folded[kLongestSidecarEnding];
    for (std::size_t i = 0; i < last.size(); ++i)
        folded[i] = last[i] >= 'A' && last[i] <= 'Z' ? static_cast<char>(last[i] - 'A' + 'a') : last[i];
    const std::string_view ending(folded, last.size());
    if (std::find(std::begin(kSidecarEndings), std::end(kSidecarEndings), ending) == std::end(kSidecarEndings))
        return stems;
    const bool xmp = ending == kSidecarEndings[0];
    stems.push_back(stem);
    // "STEM.EXT.xmp": the editor's sidecar of one photo of the group, named after all of it.
    const std::string_view photo = ExtensionOf(stem);
    if (xmp && !photo.empty() && photo.size() < stem.size() && IsPhotoExtension(photo))
        stems.push_back(stem.substr(0, stem.size() - photo.size()));
    return stems;
}
