// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFileIdentity.h"
#include "model/IFileListObserver.h"
#include "model/TFileInfo.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The records of the work list by full path (Dir + BaseName + Ext, exact bytes) and by file
// (device and inode), so that the duplicate check and the look-up of the record a journal
// entry moved cost one hash look-up instead of a pass over the list. Two names that differ
// only in letter case are two files on a case-sensitive file system; one file reached by two
// paths (a folder named twice, a link to it) has one identity.
//
// Changed on one thread only, the list's (the window's UI thread). The batch registers it with
// its list before any record is added; the list's lcAdded and lcRemoved keep it current, and a
// run or an undo that changes a record's path or file calls RecordMoved afterwards. Contains may
// be asked from any thread (the analysis worker's duplicate check, which would otherwise wait
// for the UI thread once per photo); the other look-ups belong to the list's thread.
class TFilePathIndex : public IFileListObserver {
public:
    void ItemChanged(TFileInfo *record, TListChange change) override;
    // Files the record under its current full path and identity, in place of the old ones.
    void RecordMoved(TFileInfo *record);
    // True when a listed record has exactly this full path. Any thread.
    bool Contains(std::string_view path) const;
    // True when a listed record is this file (same device and inode).
    bool ContainsFile(const TFileIdentity &identity) const;
    // A listed record of this file, or nullptr.
    TFileInfo *FindFile(const TFileIdentity &identity) const;
    // The first listed record in this folder (exact bytes) with this stem (letters a-z
    // compared case-blind), or nullptr: the group a new photo of that stem joins.
    TFileInfo *FindStem(const std::string &dir, std::string_view stem) const;

private:
    struct TFiled {
        std::string Path;
        std::string Stem; // the folder and the stem upper-cased
        std::pair<std::uint64_t, std::uint64_t> File;
    };
    struct TFileHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t> &file) const
        {
            return std::hash<std::uint64_t>()(file.second * 0x9E3779B97F4A7C15ull ^ file.first);
        }
    };

    // Both on the list's thread, with PathLock held.
    void Insert(TFileInfo *record);
    void Erase(const TFileInfo *record);

    // Held by every change of the maps and by Contains; the list's own thread reads the rest
    // without it, as it is their only writer.
    mutable std::mutex PathLock;
    // Records per path and per file: two records can point at one path (a copy into a folder
    // that holds a listed file which has since been deleted), and removing one must keep the
    // other.
    std::unordered_map<std::string, std::vector<TFileInfo *>> RecordsAtPath;
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<TFileInfo *>, TFileHash> RecordsOfFile;
    // Records per folder and upper-cased stem, in the order they were filed.
    std::unordered_map<std::string, std::vector<TFileInfo *>> RecordsOfStem;
    // Where each record is filed, so that it can be removed after its path changed.
    std::unordered_map<const TFileInfo *, TFiled> FiledAs;
};
