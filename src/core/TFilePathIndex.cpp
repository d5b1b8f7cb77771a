// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TFilePathIndex.h"

#include "base/TextCompare.h"

#include <algorithm>

namespace {

std::string StemKey(const std::string &dir, std::string_view stem)
{
    return dir + UpperCaseAscii(stem);
}

} // namespace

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

void TFilePathIndex::RecordMoved(TFileInfo *record)
{
    // One step for a reader on another thread: the record is never seen under neither path.
    const std::lock_guard<std::mutex> guard(PathLock);
    if (FiledAs.find(record) == FiledAs.end())
        return; // not listed: nothing to re-file
    Erase(record);
    Insert(record);
}

bool TFilePathIndex::Contains(std::string_view path) const
{
    const std::string key(path);
    const std::lock_guard<std::mutex> guard(PathLock);
    return RecordsAtPath.find(key) != RecordsAtPath.end();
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
    return found == RecordsOfFile.end() ? nullptr : found->second.front();
}

TFileInfo *TFilePathIndex::FindStem(const std::string &dir, std::string_view stem) const
{
    const auto found = RecordsOfStem.find(StemKey(dir, stem));
    return found == RecordsOfStem.end() ? nullptr : found->second.front();
}

namespace {

template <typename Map, typename Key> void Unfile(Map &map, const Key &key, const TFileInfo *record)
{
    const auto filed = map.find(key);
    if (filed == map.end())
        return;
    auto &records = filed->second;
    records.erase(std::find(records.begin(), records.end(), record));
    if (records.empty())
        map.erase(filed);
}

} // namespace

void TFilePathIndex::Insert(TFileInfo *record)
{
    TFiled filed{
        record->FullPath(), StemKey(record->Dir, record->BaseName), {record->Identity.Device, record->Identity.Inode}};
    RecordsAtPath[filed.Path].push_back(record);
    RecordsOfStem[filed.Stem].push_back(record);
    if (record->Identity.Known())
        RecordsOfFile[filed.File].push_back(record);
    FiledAs[record] = std::move(filed);
}

void TFilePathIndex::Erase(const TFileInfo *record)
{
    const auto filed = FiledAs.find(record);
    if (filed == FiledAs.end())
        return;
    Unfile(RecordsAtPath, filed->second.Path, record);
    Unfile(RecordsOfStem, filed->second.Stem, record);
    Unfile(RecordsOfFile, filed->second.File, record);
    FiledAs.erase(filed);
}
