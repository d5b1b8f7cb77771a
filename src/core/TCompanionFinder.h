// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"
#include "platform/DirectoryScanner.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TFileOps;
class TFilePathIndex;
class TRecordBuilder;

// Finds the sidecars of listed photos: the files of the photo's folder named after its stem
// with a sidecar ending (base/CompanionKinds). Each folder is read once and kept until Forget,
// since a folder of thousands of photos would otherwise be read once per photo.
//
// Files of one stem are one shot only while their own shooting dates agree: a camera whose
// counter ran round, or two phones, give one stem to shots years apart. A video sidecar dated
// apart from its photo stays where it is; a sidecar without a date (".xmp", ".aae") follows.
class TCompanionFinder {
public:
    // listed: the records by stem; of several listed records of one stem (photos whose dates
    // disagree), the first listed gets the stem's sidecars.
    explicit TCompanionFinder(const TFilePathIndex &listed);
    ~TCompanionFinder();
    TCompanionFinder(const TCompanionFinder &) = delete;
    TCompanionFinder &operator=(const TCompanionFinder &) = delete;

    // Gives the record its sidecars anew, each with its identity, after the group's photos and
    // in name order. A sidecar that is already a member photo of the group (a video listed as a
    // record of its own) stays that; a name that cannot be looked at is left out.
    void FindSidecars(TFileInfo &record, TFileOps &fileOps);
    // Forgets what was read: the next question reads the folder again.
    void Forget()
    {
        Folders.clear();
        LastFolder = nullptr;
    }
    // The entries of a folder (its text as the records' Dir gives it) that a scan has just
    // read: the first question about that folder after them takes them in place of a read of
    // its own, even after a Forget; a later one reads the folder again. For a caller that
    // plans right after its scan (the command line): each folder is then read once, not twice.
    void Offer(const std::string &folder, const std::vector<TDirectoryScanner::TListedEntry> &entries);

    // Whether a file of the group's stem was shot apart from the group: both have a shooting
    // date (the group's is its first dated photo's) and they differ by more than a few seconds.
    static bool ShotApart(const TFileInfo &group, const TFileInfo &file);

private:
    // Folder -> the stem of each sidecar with ASCII letters upper-cased -> its names.
    using TStems = std::unordered_map<std::string, std::vector<std::string>>;
    using TFolders = std::unordered_map<std::string, TStems>;
    const TStems &Listing(const std::string &folder, TFileOps &fileOps);
    // Files the folder's sidecars by stem, from its offered entries or else read from the disk.
    TFolders::iterator Read(const std::string &folder, TFileOps &fileOps);
    // Files the folder's entry under each stem it is a sidecar of.
    static void AddEntry(TStems &stems, std::string_view name, unsigned char type);
    // Whether the sidecar at path is a video whose own date sets it apart from the record's.
    bool VideoShotApart(const TFileInfo &record, const std::string &path);

    const TFilePathIndex &Listed;
    std::unique_ptr<TRecordBuilder> Videos; // made when the first video sidecar is dated
    TFolders Folders;
    TFolders Offered;                                 // by Offer, until asked for
    const TFolders::value_type *LastFolder = nullptr; // the folder Listing gave last
};
