// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TFileInfoList.h"

#include "base/TextCompare.h"
#include "model/FileNameDate.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

namespace {

// Shooting dates before this come from cameras whose clock was never set (or reset to its
// first day), not from a real moment.
const TDateTime EarliestPlausible = [] {
    TDateTime value = 0;
    TryEncodeDateTime({1990, 1, 1, 0, 0, 0, 0}, value);
    return value;
}();

TDateTime DayAfterNow()
{
    return ShiftDateTime(CurrentDateTime(), 24 * 60 * 60);
}

} // namespace

TFileInfoList::TFileInfoList() : LatestPlausible(DayAfterNow()) {}

TFileInfoList::~TFileInfoList()
{
    ClearAll();
}

void TFileInfoList::AddObserver(IFileListObserver *observer)
{
    if (std::find(Observers.begin(), Observers.end(), observer) == Observers.end())
        Observers.push_back(observer);
}

void TFileInfoList::Notify(TFileInfo *record, TListChange change)
{
    for (IFileListObserver *observer : Observers)
        observer->ItemChanged(record, change);
}

void TFileInfoList::AddRecord(TFileInfo *record)
{
    Records.push_back(record);
    record->NewBaseName = ComposeName(*record);
    Notify(record, TListChange::lcAdded);
}

int TFileInfoList::RemoveRecord(TFileInfo *record)
{
    const auto it = std::find(Records.begin(), Records.end(), record);
    if (it == Records.end())
        return -1;
    const int position = static_cast<int>(it - Records.begin());
    // Owned from here until every observer has seen it.
    std::unique_ptr<TFileInfo> released(record);
    Records.erase(it);
    Notify(record, TListChange::lcRemoved);
    return position;
}

int TFileInfoList::RemoveRecords(const std::vector<TFileInfo *> &records)
{
    // One record at a time would cost a search and an erase over the whole list each: a
    // removal of many selected rows from a long list would take rows x list size.
    std::unordered_set<const TFileInfo *> doomed(records.begin(), records.end());
    std::unordered_set<const TFileInfo *> taken;
    std::vector<TFileInfo *> kept;
    kept.reserve(Records.size());
    for (TFileInfo *record : Records) {
        if (doomed.count(record) != 0)
            taken.insert(record);
        else
            kept.push_back(record);
    }
    Records = std::move(kept);
    int removed = 0;
    for (TFileInfo *record : records) {
        // erase() also passes over a record given twice.
        if (taken.erase(record) == 0)
            continue;
        std::unique_ptr<TFileInfo> released(record);
        Notify(record, TListChange::lcRemoved);
        ++removed;
    }
    return removed;
}

void TFileInfoList::ClearAll()
{
    while (!Records.empty()) {
        std::unique_ptr<TFileInfo> released(Records.back());
        Records.pop_back();
        Notify(released.get(), TListChange::lcRemoved);
    }
}

std::vector<TFileInfoList::TCameraCount> TFileInfoList::Cameras() const
{
    std::vector<TCameraCount> cameras;
    std::unordered_map<std::string, std::size_t> place;
    for (const TFileInfo *record : Records) {
        if (!record->HasExifDate)
            continue;
        const std::string camera = record->CameraName();
        const auto [it, added] = place.try_emplace(UpperCaseAscii(camera), cameras.size());
        if (added)
            cameras.push_back({camera, 0});
        ++cameras[it->second].Count;
    }
    return cameras;
}

TNameDate TFileInfoList::DateOf(const TFileInfo &record) const
{
    TNameDate date;
    if (record.HasExifDate) {
        date.Source = TDateSource::dsExif;
        date.Shift = TimeShifts.For(record);
        date.Date = date.Shift == 0 ? record.ExifDate : ShiftDateTime(record.ExifDate, date.Shift);
        date.Suspicious = date.Date < EarliestPlausible || date.Date > LatestPlausible;
        return date;
    }
    if (NoExifChoice == TNoExifChoice::ncFileName
        && TryParseFileNameDate(record.BaseName, date.Date, date.DateOnly)) {
        date.Source = TDateSource::dsFileName;
        return date;
    }
    if (NoExifChoice != TNoExifChoice::ncKeepName) {
        date.Source = TDateSource::dsFileDate;
        date.Date = record.FileDate;
    }
    return date;
}

std::string TFileInfoList::ComposeName(const TFileInfo &record) const
{
    if (DatePattern.empty())
        return Prefix;
    const TNameDate date = DateOf(record);
    if (date.Source == TDateSource::dsNone)
        return record.BaseName;
    return Prefix + FormatDateTime(DatePattern, date.Date);
}

std::string TFileInfoList::UniqueName(const TFileInfo &record)
{
    const std::string name = ComposeName(record);
    const int n = ++NameCounter[UpperCaseAscii(name)];
    if (n == 1)
        return name;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "(%04d)", n);
    return name + suffix;
}

void TFileInfoList::RebuildNames()
{
    LatestPlausible = DayAfterNow();
    NameCounter.clear();
    // One bucket per record up front: no rehashing while the names go in.
    NameCounter.reserve(Records.size());
    for (TFileInfo *record : Records) {
        if (record->Status == TFileStatus::fsPending || record->Status == TFileStatus::fsFailed) {
            record->NewBaseName = UniqueName(*record);
            Notify(record, TListChange::lcRenamed);
        }
    }
}
