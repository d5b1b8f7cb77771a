// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <string>
#include <unordered_map>
#include <vector>

class TFileOps;

// Finds the sidecars of listed photos: the files of the photo's folder named after its stem
// with a sidecar ending (base/CompanionKinds). Each folder is read once and kept until Forget,
// since a folder of thousands of photos would otherwise be read once per photo.
class TCompanionFinder {
public:
    // Gives the record its sidecars anew, each with its identity, after the group's photos and
    // in name order. A sidecar that is already a member photo of the group (a video listed as a
    // record of its own) stays that; a name that cannot be looked at is left out.
    void FindSidecars(TFileInfo &record, TFileOps &fileOps);
    // Forgets what was read: the next question reads the folder again.
    void Forget() { Folders.clear(); }

private:
    // Folder -> the stem of each sidecar with ASCII letters upper-cased -> its names.
    using TStems = std::unordered_map<std::string, std::vector<std::string>>;
    const TStems &Listing(const std::string &folder);

    std::unordered_map<std::string, TStems> Folders;
};
