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

// The records of the work list by folder and stem and by file (device and inode), so that the
// duplicate check and the look-up of the record a journal entry moved cost one hash look-up
// instead of a pass over the list. A full path is looked up under its folder and stem, and
// compared with the few records filed there: a map by full path as well cost a third more
// per record listed and per record a run moves, and its keys' memory. The folder and stem are
// filed by a 64-bit hash of their text, not by a copy of it: a run files every record it
// renames anew, and a text key cost a copy, and a cache miss per look-up, to reach it. The
// records filed under a hash are told apart by their own folder and stem. Two names that differ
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
    void AddingBegins(std::size_t count) override;
    // Files the record under its current full path and identity, in place of the old ones.
    void RecordMoved(TFileInfo *record);
    // Off: it is not kept where each record is filed: a record leaving is found by its folder,
    // stem and file, which must not change while it is listed, and RecordMoved leaves it where
    // it is (the single run's index stops following the records once the run begins). Set
    // before the first record. On by default.
    void SetMovesFollowed(bool followed) { MovesFollowed = followed; }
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
    // The records filed under one key, in filing order. Nearly every key has one record, held
    // without a block of its own; Rest holds the others.
    struct TRecords {
        TFileInfo *First = nullptr;
        std::vector<TFileInfo *> Rest;

        void Add(TFileInfo *record);
        // Takes the record out; true when none is left.
        bool Remove(const TFileInfo *record);
    };
    struct TFileHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t> &file) const
        {
            return std::hash<std::uint64_t>()(file.second * 0x9E3779B97F4A7C15ull ^ file.first);
        }
    };
    using TByStem = std::unordered_map<std::uint64_t, TRecords>;
    using TByFile = std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, TRecords, TFileHash>;

    // Where a record is filed, so that it can be taken out after its path changed: the entries
    // themselves. Pointers, not iterators: a rehash moves no element but invalidates the
    // iterators.
    struct TFiled {
        TByStem::value_type *Stem = nullptr;
        TByFile::value_type *File = nullptr; // none for a record of no known file
    };

    // Both on the list's thread, with PathLock held.
    void Insert(TFileInfo *record);
    void Erase(const TFileInfo *record);
    // Where a record is filed, found by its folder, stem and file (without FiledAs); an entry
    // that does not hold the record is left out.
    TFiled FiledByKeys(const TFileInfo &record);
    // The key of a folder (exact bytes) and a stem (letters a-z folded onto A-Z).
    static std::uint64_t StemKey(std::string_view dir, std::string_view stem);

    // Held by every change of the maps and by Contains; the list's own thread reads the rest
    // without it, as it is their only writer.
    mutable std::mutex PathLock;
    // Records per folder and stem (StemKey), in the order they were filed, and per file: two
    // records can point at one path (a copy into a folder that holds a listed file which has
    // since been deleted), and removing one must keep the other.
    TByStem RecordsOfStem;
    TByFile RecordsOfFile;
    std::unordered_map<const TFileInfo *, TFiled> FiledAs; // empty without MovesFollowed
    bool MovesFollowed = true;
};
