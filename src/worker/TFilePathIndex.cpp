// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TFilePathIndex.h"

#include "model/TextCompare.h"

// Counts the listed records at each case-folded path and remembers the key each record was filed
// under. Notices from the list reach Insert and Erase through ItemChanged. RecordMoved runs both
// in turn, which works after the path has changed because Erase goes by the remembered key, not by
// the record's present path.
void TFilePathIndex::ItemChanged(TFileInfo *record, TListChange change)
{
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

void TFilePathIndex::RecordMoved(const TFileInfo *record)
{
    if (KeyOfRecord.find(record) == KeyOfRecord.end())
        return; // not listed: nothing to re-file
    Erase(record);
    Insert(record);
}

bool TFilePathIndex::Contains(std::string_view path) const
{
    return RecordsAtPath.find(UpperCaseAscii(path)) != RecordsAtPath.end();
}

void TFilePathIndex::Insert(const TFileInfo *record)
{
    std::string key = UpperCaseAscii(record->FullPath());
    // Counted before the key is moved away in the next line.
    ++RecordsAtPath[key];
    KeyOfRecord[record] = std::move(key);
}

void TFilePathIndex::Erase(const TFileInfo *record)
{
    const auto filed = KeyOfRecord.find(record);
    if (filed == KeyOfRecord.end())
        return;
    const auto count = RecordsAtPath.find(filed->second);
    // Two records at one path count 2, and removing one leaves 1. At zero the entry must go, since
    // Contains looks only for the key.
    if (--count->second == 0)
        RecordsAtPath.erase(count);
    KeyOfRecord.erase(filed);
}
