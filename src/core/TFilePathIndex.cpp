// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TFilePathIndex.h"

#include "base/ReserveAhead.h"
#include "base/TextCompare.h"

#include <algorithm>

std::uint64_t TFilePathIndex::StemKey(std::string_view dir, std::string_view stem)
{
    // FNV-1a over the folder's bytes, then the stem's upper-cased: no text is built. The
    // folder ends with "/", which no stem holds, so no two pairs make the same bytes.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto add = [&hash](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    };
    for (const char c : dir)
        add(c);
    for (const char c : stem)
        add(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return hash;
}

void TFilePathIndex::ItemChanged(TFileInfo *record, TListChange change)
{
    const std::lock_guard<std::mutex> guard(PathLock);
    switch (change) {
    case TListChange::lcAdded:
        Insert(record);
        break;
    case TListChange::lcRemoved:
        Erase(record);
        break;
    case TListChange::lcRenamed: // only the proposed name changed, not the path
        break;
    }
}

void TFilePathIndex::AddingBegins(std::size_t count)
{
    // A rehash moves the entries that Contains reads from another thread.
    const std::lock_guard<std::mutex> guard(PathLock);
    ReserveAhead(RecordsOfFile, count);
    ReserveAhead(RecordsOfStem, count);
    if (MovesFollowed)
        ReserveAhead(FiledAs, count);
}

bool TFilePathIndex::Contains(std::string_view path) const
{
    // A record filed under the path's folder and stem (the name up to its last ".", as the
    // analysis splits it) whose full path is this one.
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const std::size_t extStart = dot == std::string_view::npos || dot < nameStart ? path.size() : dot;
    const std::uint64_t key = StemKey(path.substr(0, nameStart), path.substr(nameStart, extStart - nameStart));
    const auto at = [path](const TFileInfo *record) {
        return path.size() == record->Dir.size() + record->BaseName.size() + record->Ext.size()
               && path.starts_with(record->Dir) && path.substr(record->Dir.size()).starts_with(record->BaseName)
               && path.ends_with(record->Ext);
    };
    const std::lock_guard<std::mutex> guard(PathLock);
    const auto found = RecordsOfStem.find(key);
    if (found == RecordsOfStem.end())
        return false;
    const TRecords &records = found->second;
    return (records.First && at(records.First)) || std::any_of(records.Rest.begin(), records.Rest.end(), at);
}

bool TFilePathIndex::ContainsFile(const TFileIdentity &identity) const
{
    return identity.Known() && RecordsOfFile.count({identity.Device, identity.Inode}) != 0;
}

TFileInfo *TFilePathIndex::FindFile(const TFileIdentity &identity) const
{
    if (!identity.Known())
        return nullptr;
    const auto found = RecordsOfFile.find({identity.Device, identity.Inode});
    return found == RecordsOfFile.end() ? nullptr : found->second.First;
}

TFileInfo *TFilePathIndex::FindStem(const std::string &dir, std::string_view stem) const
{
    const auto found = RecordsOfStem.find(StemKey(dir, stem));
    if (found == RecordsOfStem.end())
        return nullptr;
    // The first filed of this folder and stem, past any other pair of the same hash.
    const auto of = [&dir, stem](const TFileInfo *record) {
        return record->Dir == dir && SameTextBlind(record->BaseName, stem);
    };
    const TRecords &records = found->second;
    if (records.First && of(records.First))
        return records.First;
    const auto rest = std::find_if(records.Rest.begin(), records.Rest.end(), of);
    return rest == records.Rest.end() ? nullptr : *rest;
}

void TFilePathIndex::TRecords::Add(TFileInfo *record)
{
    if (First)
        Rest.push_back(record);
    else
        First = record;
}

bool TFilePathIndex::TRecords::Remove(const TFileInfo *record)
{
    if (First == record) {
        First = Rest.empty() ? nullptr : Rest.front();
        if (!Rest.empty())
            Rest.erase(Rest.begin());
    } else {
        Rest.erase(std::find(Rest.begin(), Rest.end(), record));
    }
    return First == nullptr;
}

void TFilePathIndex::Insert(TFileInfo *record)
{
    TFiled filed;
    filed.Stem = &*RecordsOfStem.try_emplace(StemKey(record->Dir, record->BaseName)).first;
    filed.Stem->second.Add(record);
    if (record->Identity.Known()) {
        filed.File = &*RecordsOfFile.try_emplace({record->Identity.Device, record->Identity.Inode}).first;
        filed.File->second.Add(record);
    }
    if (MovesFollowed)
        FiledAs[record] = filed;
}

namespace {

// The entry of map under key when it holds record; nullptr otherwise.
template <typename Map>
typename Map::value_type *Holding(Map &map, const typename Map::key_type &key, const TFileInfo *record)
{
    const auto found = map.find(key);
    if (found == map.end())
        return nullptr;
    const auto &records = found->second;
    const bool holds =
        records.First == record || std::find(records.Rest.begin(), records.Rest.end(), record) != records.Rest.end();
    return holds ? &*found : nullptr;
}

} // namespace

TFilePathIndex::TFiled TFilePathIndex::FiledByKeys(const TFileInfo &record)
{
    TFiled filed;
    filed.Stem = Holding(RecordsOfStem, StemKey(record.Dir, record.BaseName), &record);
    if (record.Identity.Known())
        filed.File = Holding(RecordsOfFile, {record.Identity.Device, record.Identity.Inode}, &record);
    return filed;
}

namespace {

// Takes the record out of the entry; the entry goes when no record is left. Found again by its
// key, which stays in the entry until the erase.
template <typename Map> void Unfile(Map &map, typename Map::value_type *entry, const TFileInfo *record)
{
    if (entry && entry->second.Remove(record))
        map.erase(map.find(entry->first));
}

} // namespace

void TFilePathIndex::Erase(const TFileInfo *record)
{
    TFiled filed;
    if (MovesFollowed) {
        const auto at = FiledAs.find(record);
        if (at == FiledAs.end())
            return;
        filed = at->second;
        FiledAs.erase(at);
    } else {
        filed = FiledByKeys(*record);
    }
    Unfile(RecordsOfStem, filed.Stem, record);
    Unfile(RecordsOfFile, filed.File, record);
}

namespace {

// Files the record under key instead of under entry. A run moves every record it renames, so
// the usual case is cheap: a key held by this record alone keeps its entry, which takes the
// new key, and an unchanged key (a renamed file's device and inode) is left as it is.
template <typename Map>
void Refile(Map &map, typename Map::value_type *&entry, TFileInfo *record, const typename Map::key_type &key)
{
    if (entry && entry->first == key)
        return;
    if (entry && entry->second.First == record && entry->second.Rest.empty()) {
        auto node = map.extract(map.find(entry->first));
        node.key() = key;
        const auto placed = map.insert(std::move(node));
        if (!placed.inserted)
            placed.position->second.Add(record);
        entry = &*placed.position;
        return;
    }
    Unfile(map, entry, record);
    entry = &*map.try_emplace(key).first;
    entry->second.Add(record);
}

} // namespace

void TFilePathIndex::RecordMoved(TFileInfo *record)
{
    // One step for a reader on another thread: the record is never seen under neither path.
    const std::lock_guard<std::mutex> guard(PathLock);
    const auto filed = FiledAs.find(record);
    if (filed == FiledAs.end())
        return; // not listed: nothing to re-file
    TFiled &at = filed->second;
    Refile(RecordsOfStem, at.Stem, record, StemKey(record->Dir, record->BaseName));
    if (record->Identity.Known()) {
        Refile(RecordsOfFile, at.File, record, {record->Identity.Device, record->Identity.Inode});
    } else {
        Unfile(RecordsOfFile, at.File, record);
        at.File = nullptr;
    }
}
