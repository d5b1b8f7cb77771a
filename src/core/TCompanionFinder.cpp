// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TCompanionFinder.h"

#include "base/CompanionKinds.h"
#include "base/TextCompare.h"
#include "platform/FileOps.h"

#include <algorithm>

#include <dirent.h>

const TCompanionFinder::TStems &TCompanionFinder::Listing(const std::string &folder)
{
    auto known = Folders.find(folder);
    if (known != Folders.end())
        return known->second;
    TStems stems;
    // A folder that cannot be read has no sidecars to offer; its photos travel alone.
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            // A link or a folder named like a sidecar is not moved along with the photo.
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                continue;
            const std::string_view name = entry->d_name;
            for (const std::string_view stem : SidecarStems(name))
                stems[UpperCaseAscii(stem)].emplace_back(name);
        }
        ::closedir(dir);
    }
    return Folders.emplace(folder, std::move(stems)).first->second;
}

void TCompanionFinder::FindSidecars(TFileInfo &record, TFileOps &fileOps)
{
    std::vector<TCompanion> &members = record.Companions;
    members.erase(
        std::remove_if(members.begin(), members.end(), [](const TCompanion &member) { return !member.Record; }),
        members.end());
    const TStems &stems = Listing(record.Dir);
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
        TCompanion sidecar;
        if (fileOps.Identify(record.Dir + name, sidecar.Identity) != 0)
            continue;
        sidecar.Suffix = name.substr(record.BaseName.size());
        sidecar.Name = std::move(name);
        members.push_back(std::move(sidecar));
    }
}
