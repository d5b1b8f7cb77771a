// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/PhotoExtensions.h"

#include "base/LastByte.h"
#include "base/TextCompare.h"

#include <algorithm>
#include <array>

namespace {

// Sorts file extensions into photos and videos from one constant table that pairs each extension
// with its family; the photo or video kind is derived from the family, not stored. The list
// functions build their vectors from the table on first use and hand out references to those same
// static vectors afterwards. The lookups go through the table itself, and ExtensionOf cuts a path
// down to the form they compare, dot included.
struct TKnownExtension {
    const char *Ext;
    TExtensionFamily Family;
};

// The order here is the order of every list built from the table. The photo rows have to stay
// above the videos, or MediaExtensions(true) would no longer give the photos first.
constexpr TKnownExtension Known[] = {
    {".jpg", TExtensionFamily::efJpeg},  {".jpeg", TExtensionFamily::efJpeg}, {".jpe", TExtensionFamily::efJpeg},
    {".dng", TExtensionFamily::efRaw},   {".cr2", TExtensionFamily::efRaw},   {".nef", TExtensionFamily::efRaw},
    {".nrw", TExtensionFamily::efRaw},   {".arw", TExtensionFamily::efRaw},   {".sr2", TExtensionFamily::efRaw},
    {".srf", TExtensionFamily::efRaw},   {".orf", TExtensionFamily::efRaw},   {".rw2", TExtensionFamily::efRaw},
    {".pef", TExtensionFamily::efRaw},   {".srw", TExtensionFamily::efRaw},   {".erf", TExtensionFamily::efRaw},
    {".3fr", TExtensionFamily::efRaw},   {".iiq", TExtensionFamily::efRaw},   {".mos", TExtensionFamily::efRaw},
    {".tif", TExtensionFamily::efRaw},   {".tiff", TExtensionFamily::efRaw},  {".raf", TExtensionFamily::efRaw},
    {".cr3", TExtensionFamily::efRaw},   {".mrw", TExtensionFamily::efRaw},   {".x3f", TExtensionFamily::efRaw},
    {".heic", TExtensionFamily::efHeif}, {".heif", TExtensionFamily::efHeif}, {".hif", TExtensionFamily::efHeif},
    {".avif", TExtensionFamily::efHeif}, {".mov", TExtensionFamily::efVideo}, {".mp4", TExtensionFamily::efVideo},
    {".m4v", TExtensionFamily::efVideo}, {".3gp", TExtensionFamily::efVideo}, {".3g2", TExtensionFamily::efVideo},
};

std::vector<std::string> Collect(bool (*take)(TExtensionFamily))
{
    std::vector<std::string> list;
    for (const TKnownExtension &known : Known)
        if (take(known.Family))
            list.emplace_back(known.Ext);
    return list;
}

// Whatever is not efVideo is a photo, so a family added to the enum counts as one until it is
// handled here.
TMediaKind KindOf(TExtensionFamily family)
{
    return family == TExtensionFamily::efVideo ? TMediaKind::mkVideo : TMediaKind::mkPhoto;
}

} // namespace

const std::vector<std::string> &ExtensionsOf(TExtensionFamily family)
{
    // Indexed by the enum's number, efJpeg 0 to efVideo 3; a fifth family needs a fifth place, or
    // the index runs past the end.
    static const std::array<std::vector<std::string>, 4> lists = [] {
        std::array<std::vector<std::string>, 4> result;
        for (const TKnownExtension &known : Known)
            result[static_cast<std::size_t>(known.Family)].emplace_back(known.Ext);
        return result;
    }();
    return lists[static_cast<std::size_t>(family)];
}

const std::vector<std::string> &JpegExtensions()
{
    return ExtensionsOf(TExtensionFamily::efJpeg);
}

const std::vector<std::string> &PhotoExtensions()
{
    static const std::vector<std::string> list =
        Collect([](TExtensionFamily family) { return KindOf(family) == TMediaKind::mkPhoto; });
    return list;
}

const std::vector<std::string> &MediaExtensions(bool videos)
{
    static const std::vector<std::string> all = Collect([](TExtensionFamily) { return true; });
    return videos ? all : PhotoExtensions();
}

std::optional<TMediaKind> MediaKindOf(std::string_view extension)
{
    for (const TKnownExtension &known : Known)
        if (SameTextBlind(extension, known.Ext))
            return KindOf(known.Family);
    return std::nullopt;
}

bool IsPhotoExtension(std::string_view extension)
{
    // An unknown extension gives an empty optional, which never equals mkPhoto.
    return MediaKindOf(extension) == TMediaKind::mkPhoto;
}

bool IsMediaExtension(std::string_view extension, bool videos)
{
    const std::optional<TMediaKind> kind = MediaKindOf(extension);
    return kind && (videos || *kind == TMediaKind::mkPhoto);
}

std::string_view ExtensionOf(std::string_view path)
{
    // Without a "/" LastByte gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = path.substr(LastByte(path, '/') + 1);
    const std::size_t dot = LastByte(name, '.');
    // "a.b.jpg" gives ".jpg", and a name that is only ".jpg" is all extension.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}
