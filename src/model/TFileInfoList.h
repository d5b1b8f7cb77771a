// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/IFileListObserver.h"
#include "model/TFileInfo.h"
#include "model/TNameDate.h"
#include "model/TTimeShiftTable.h"

#include <string>
#include <unordered_map>
#include <vector>

// The work list: owns its records in the order they arrived, keeps the naming settings (date
// pattern, prefix, save folder, the choice for photos without a shooting date and the cameras'
// time shifts), decides which date names each record and from where, composes its new name,
// makes new names unique with a "(0002)" counter and tells its observers of every change.
// Used on the UI thread only.
class TFileInfoList {
public:
    TFileInfoList();
    ~TFileInfoList();
    TFileInfoList(const TFileInfoList &) = delete;
    TFileInfoList &operator=(const TFileInfoList &) = delete;

    int Count() const { return static_cast<int>(Records.size()); }
    TFileInfo *Item(int index) const { return Records[static_cast<std::size_t>(index)]; }

    void AddObserver(IFileListObserver *observer);

    // Takes ownership, appends, composes the first new name (no counter) and tells lcAdded.
    void AddRecord(TFileInfo *record);
    // Takes the record out, tells lcRemoved, then releases it; -1 if it is not listed.
    int RemoveRecord(TFileInfo *record);
    // Removes many records in one pass over the list: each listed one is taken out, then told
    // as lcRemoved in the order given and released right after its notification. While the
    // notifications run, none of the given records is listed any more. Records not listed are
    // passed over. Returns how many were removed.
    int RemoveRecords(const std::vector<TFileInfo *> &records);
    // Removes every record from the last to the first, as RemoveRecord does.
    void ClearAll();

    // The setters only store: the callers rebuild the names themselves.
    void SetDatePattern(const std::string &pattern) { DatePattern = pattern; }
    void SetPrefix(const std::string &prefix) { Prefix = prefix; }
    void SetSaveDir(const std::string &dir) { SaveDir = dir; }
    void SetNoExifChoice(TNoExifChoice choice) { NoExifChoice = choice; }
    void SetTimeShifts(const TTimeShiftTable &shifts) { TimeShifts = shifts; }

    const std::string &GetDatePattern() const { return DatePattern; }
    const std::string &GetPrefix() const { return Prefix; }
    const std::string &GetSaveDir() const { return SaveDir; }
    TNoExifChoice GetNoExifChoice() const { return NoExifChoice; }
    const TTimeShiftTable &GetTimeShifts() const { return TimeShifts; }

    // A camera of the listed photos with a shooting date, and how many of them it took.
    struct TCameraCount {
        std::string Camera; // TFileInfo::CameraName()
        int Count = 0;
    };
    // The cameras in the order their first photo was listed; names that differ only in ASCII
    // case are one camera, under the first spelling seen.
    std::vector<TCameraCount> Cameras() const;

    // The date that names the record and where it comes from, under the current settings:
    // the shifted shooting date, else as the choice for photos without one says. The front
    // ends show it as it is.
    TNameDate DateOf(const TFileInfo &record) const;
    std::string ComposeName(const TFileInfo &record) const;
    std::string UniqueName(const TFileInfo &record);
    // Gives every pending or failed record, in list order, a fresh unique new name.
    void RebuildNames();

private:
    void Notify(TFileInfo *record, TListChange change);

    std::vector<TFileInfo *> Records;
    // Names compared without regard to ASCII case: keyed by the upper-cased name.
    std::unordered_map<std::string, int> NameCounter;
    std::vector<IFileListObserver *> Observers;
    TNoExifChoice NoExifChoice = TNoExifChoice::ncKeepName;
    TTimeShiftTable TimeShifts;
    // A shooting date after this is suspicious: a day after the last rebuild's "now".
    TDateTime LatestPlausible = 0;
    std::string Prefix;
    std::string SaveDir;
    std::string DatePattern;
};
