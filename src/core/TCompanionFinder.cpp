// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TCompanionFinder.h"

#include "base/CompanionKinds.h"
#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "core/TFilePathIndex.h"
#include "core/TRecordBuilder.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cstdlib>

#include <dirent.h>

namespace {

// Dates of one shot lie this close: a RAW and its JPEG bear the same second, a live photo's
// video begins a second or two before its photo, and some cameras stamp a clip when it ends.
constexpr std::int64_t kSameShotSeconds = 10;

const TFileInfo *DatedPhoto(const TFileInfo &group)
{
    if (group.HasExifDate)
        return &group;
    for (const TCompanion &member : group.Companions)
        if (member.Record && member.Record->HasExifDate)
            return member.Record.get();
    return nullptr;
}

} // namespace

TCompanionFinder::TCompanionFinder(const TFilePathIndex &listed) : Listed(listed)
{
}

TCompanionFinder::~TCompanionFinder() = default;

bool TCompanionFinder::ShotApart(const TFileInfo &group, const TFileInfo &file)
{
    const TFileInfo *dated = DatedPhoto(group);
    return dated && file.HasExifDate && std::llabs(SecondsBetween(dated->ExifDate, file.ExifDate)) > kSameShotSeconds;
}

bool TCompanionFinder::VideoShotApart(const TFileInfo &record, const std::string &path)
{
    if (!DatedPhoto(record) || MediaKindOf(ExtensionOf(path)) != TMediaKind::mkVideo)
        return false;
    if (!Videos)
        Videos = std::make_unique<TRecordBuilder>();
    std::unique_ptr<TFileInfo> video;
    return Videos->Build(path, video) == 1 && ShotApart(record, *video);
}

void TCompanionFinder::AddEntry(TStems &stems, std::string_view name, unsigned char type)
{
    // A link or a folder named like a sidecar is not moved along with the photo.
    if (type != DT_REG && type != DT_UNKNOWN)
        return;
    for (const std::string_view stem : SidecarStems(name))
        stems[UpperCaseAscii(stem)].emplace_back(name);
}

void TCompanionFinder::Offer(const std::string &folder, const std::vector<TDirectoryScanner::TListedEntry> &entries)
{
    TStems stems;
    for (const TDirectoryScanner::TListedEntry &entry : entries)
        AddEntry(stems, entry.Name, entry.Type);
    Offered.insert_or_assign(folder, std::move(stems));
}

const TCompanionFinder::TStems &TCompanionFinder::Listing(const std::string &folder, TFileOps &fileOps)
{
    // The photos of a folder come one after another: the last folder is asked again most often.
    if (LastFolder && LastFolder->first == folder)
        return LastFolder->second;
    auto known = Folders.find(folder);
    if (known == Folders.end())
        known = Read(folder, fileOps);
    LastFolder = &*known;
    return known->second;
}

TCompanionFinder::TFolders::iterator TCompanionFinder::Read(const std::string &folder, TFileOps &fileOps)
{
    if (const auto offered = Offered.find(folder); offered != Offered.end()) {
        const auto known = Folders.emplace(folder, std::move(offered->second)).first;
        Offered.erase(offered);
        return known;
    }
    TStems stems;
    // A folder that cannot be read has no sidecars to offer; its photos travel alone.
    fileOps.ListFolder(folder, [&stems](const char *entry, unsigned char type) { AddEntry(stems, entry, type); });
    return Folders.emplace(folder, std::move(stems)).first;
}

void TCompanionFinder::FindSidecars(TFileInfo &record, TFileOps &fileOps)
{
    std::vector<TCompanion> &members = record.Companions;
    members.erase(
        std::remove_if(members.begin(), members.end(), [](const TCompanion &member) { return !member.Record; }),
        members.end());
    // Most folders hold no sidecar at all: nothing more to look up then.
    const TStems &stems = Listing(record.Dir, fileOps);
    if (stems.empty())
        return;
    // A photo listed beside its stem's group, shot apart from it, leaves the sidecars to the
    // group.
    const TFileInfo *first = Listed.FindStem(record.Dir, record.BaseName);
    if (first && first != &record)
        return;
    const auto found = stems.find(UpperCaseAscii(record.BaseName));
    if (found == stems.end())
        return;
    std::vector<std::string> names = found->second;
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return CompareTextBlind(a, b) < 0; });
    const std::string own = record.BaseName + record.Ext;
    for (std::string &name : names) {
        // A video listed as a record of its own bears a sidecar's ending itself.
        if (name == own || std::any_of(members.begin(), members.end(), [&name](const TCompanion &member) {
                return member.Name == name;
            }))
            continue;
        // A file listed as a record of its own (a video shot apart, listed alone) is no
        // sidecar either.
        const std::string path = record.Dir + name;
        TCompanion sidecar;
        if (Listed.Contains(path) || fileOps.Identify(path, sidecar.Identity) != 0 || VideoShotApart(record, path))
            continue;
        sidecar.Suffix = name.substr(record.BaseName.size());
        sidecar.Name = std::move(name);
        members.push_back(std::move(sidecar));
    }
}
