// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/CompanionKinds.h"

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"

#include <algorithm>

namespace {

bool OneOf(std::string_view extension, std::initializer_list<std::string_view> list)
{
    return std::any_of(list.begin(), list.end(),
                       [extension](std::string_view known) { return SameTextBlind(extension, known); });
}

bool IsVideoExtension(std::string_view extension)
{
    return OneOf(extension, {".mov", ".mp4"});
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
    const bool xmp = SameTextBlind(last, ".xmp");
    if (!xmp && !OneOf(last, {".thm", ".aae"}) && !IsVideoExtension(last))
        return stems;
    stems.push_back(stem);
    // "STEM.EXT.xmp": the editor's sidecar of one photo of the group, named after all of it.
    const std::string_view photo = ExtensionOf(stem);
    if (xmp && !photo.empty() && photo.size() < stem.size() && IsPhotoExtension(photo))
        stems.push_back(stem.substr(0, stem.size() - photo.size()));
    return stems;
}
