// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/IFileListObserver.h"
#include "model/TFileInfo.h"

#include <string>
#include <string_view>
#include <unordered_map>

// The full paths (Dir + BaseName + Ext) of the records in the work list, kept in case-blind
// form (ASCII a-z folded onto A-Z, every other byte exact), so that the worker's duplicate
// check costs one look-up instead of a pass over the list.
//
// Used on the UI thread only. The window creates it right after the work list, registers it
// with the list (TFileInfoList::AddObserver) before any record is added, keeps it until the
// list has been released, and passes it to the worker. The list's lcAdded and lcRemoved keep
// it current; a change of a record's path by the run is not a list notification, so the run
// calls RecordMoved after it has changed the record's Dir or BaseName.
class TFilePathIndex : public IFileListObserver {
public:
    void ItemChanged(TFileInfo *record, TListChange change) override;

    // Files the record under its current full path, in place of the path it had.
    void RecordMoved(const TFileInfo *record);

    // True when a listed record has this full path, without regard to the case of a-z.
    bool Contains(std::string_view path) const;

private:
    void Insert(const TFileInfo *record);
    void Erase(const TFileInfo *record);

    // Records per key: two records can point at one path (a copy into a folder that holds a
    // listed file which has since been deleted), and removing one must keep the other.
    std::unordered_map<std::string, int> RecordsAtPath;
    // The key each record is filed under, so that it can be removed after its path changed.
    std::unordered_map<const TFileInfo *, std::string> KeyOfRecord;
};
