// SPDX-License-Identifier: GPL-3.0-or-later

#include "PendingRecord.h"

#include "platform/FileOps.h"

std::unique_ptr<TFileInfo> NewPendingRecord(const std::string &dir, const std::string &name,
                                            std::optional<TDateTimeParts> date)
{
    auto record = std::make_unique<TFileInfo>();
    record->IsValid = true;
    record->Status = TFileStatus::fsPending;
    record->Dir = dir;
    const std::size_t dot = name.rfind('.');
    record->BaseName = name.substr(0, dot);
    record->Ext = name.substr(dot);
    if (date)
        record->HasExifDate = TryEncodeDateTime(*date, record->ExifDate);
    record->HasFileDate = TryEncodeDateTime({2010, 1, 2, 3, 4, 6, 0}, record->FileDate);
    // The file it names, where it exists already; a run moves only that file.
    TFileOps().Identify(dir + name, record->Identity);
    return record;
}
