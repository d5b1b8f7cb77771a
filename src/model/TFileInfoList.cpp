// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TFileInfoList.h"

#include "base/ReserveAhead.h"
#include "base/TextCompare.h"
#include "model/FileNameDate.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

bool IsOpen(const TFileInfo &record)
{
    return record.Status == TFileStatus::fsPending || record.Status == TFileStatus::fsFailed;
}

// The name of the n-th record to compose name: the name itself, then name(0002), name(0010),
// name(10000).
std::string Numbered(const std::string &name, int n)
{
    if (n == 1)
        return name;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "(%04d)", n);
    return name + suffix;
}

// Which of the names the counter gives after composed the text is: 1 for composed itself, n
// for composed with the suffix Numbered writes for n; 0 when it is none of them.
int CounterOf(std::string_view name, const std::string &composed)
{
    if (name.size() < composed.size() || name.compare(0, composed.size(), composed) != 0)
        return 0;
    const std::string_view suffix = name.substr(composed.size());
    if (suffix.empty())
        return 1;
    // "(", four to nine digits, ")": nine digits outrun any list and keep n within an int.
    if (suffix.size() < 6 || suffix.size() > 11 || suffix.front() != '(' || suffix.back() != ')')
        return 0;
    int n = 0;
    for (const char digit : suffix.substr(1, suffix.size() - 2)) {
        if (digit < '0' || digit > '9')
            return 0;
        n = n * 10 + (digit - '0');
    }
    return n >= 2 && Numbered(composed, n) == name ? n : 0;
}

} // namespace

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

TFileInfoList::TFileInfoList() : LatestPlausible(DayAfterNow())
{
}

TFileInfoList::~TFileInfoList()
{
    ClearAll();
}

void TFileInfoList::BeginAdding(std::size_t count)
{
    ReserveAhead(Records, count);
    ReserveAhead(NameCounter, count);
    if (CountedNamesCurrent)
        ReserveAhead(CountedNames, count);
    Observers.Notify([count](IFileListObserver &observer) { observer.AddingBegins(count); });
}

void TFileInfoList::EndAdding()
{
    Observers.Notify([](IFileListObserver &observer) { observer.AddingEnded(); });
}

void TFileInfoList::Notify(TFileInfo *record, TListChange change)
{
    Observers.Notify([record, change](IFileListObserver &observer) { observer.ItemChanged(record, change); });
}

TFileInfo *TFileInfoList::AddRecord(std::unique_ptr<TFileInfo> owned, const TFileInfo *beside)
{
    TFileInfo *record = owned.get();
    auto place = Records.end();
    if (beside) {
        // Past the records of beside's folder and stem listed right after it already.
        place = std::find_if(Records.begin(), Records.end(),
                             [beside](const std::unique_ptr<TFileInfo> &listed) { return listed.get() == beside; });
        while (place != Records.end() && (*place)->Dir == beside->Dir
               && SameTextBlind((*place)->BaseName, beside->BaseName))
            ++place;
    }
    Records.insert(place, std::move(owned));
    std::vector<std::string> retaken;
    // Its place by shooting time is known at the next rebuild; until then, its list position.
    // Its counter, too, follows the list until then: numbering a whole composed name again at
    // every append that comes out of shooting order would cost the list's length each time.
    record->BatchPlace = Count();
    if (IsOpen(*record))
        NameRecord(record, retaken);
    else
        Compose(*record, record->NewFolder, record->NewBaseName);
    Notify(record, TListChange::lcAdded);
    for (const std::string &composed : retaken)
        Recount(composed);
    return record;
}

TFileInfo *TFileInfoList::AddUnnamed(std::unique_ptr<TFileInfo> owned)
{
    TFileInfo *record = owned.get();
    Records.push_back(std::move(owned));
    Notify(record, TListChange::lcAdded);
    return record;
}

int TFileInfoList::RemoveRecord(TFileInfo *record)
{
    int position = -1;
    // Owned from here until every observer has seen it.
    const std::unique_ptr<TFileInfo> released = TakeRecord(record, &position);
    return position;
}

std::unique_ptr<TFileInfo> TFileInfoList::TakeRecord(TFileInfo *record, int *position)
{
    const auto it = std::find_if(Records.begin(), Records.end(),
                                 [record](const std::unique_ptr<TFileInfo> &listed) { return listed.get() == record; });
    if (it == Records.end())
        return nullptr;
    if (position)
        *position = static_cast<int>(it - Records.begin());
    std::unique_ptr<TFileInfo> taken = std::move(*it);
    Records.erase(it);
    ++Removals;
    Uncount(record);
    Notify(record, TListChange::lcRemoved);
    return taken;
}

std::unique_ptr<TFileInfo> TFileInfoList::TakeForGroup(TFileInfo *record)
{
    const bool open = IsOpen(*record);
    const bool counted = IsCounted(*record);
    const std::string composed = counted ? CounterFolder(*record) + ComposeName(*record) : std::string();
    const std::string kept =
        open && !counted ? UpperCaseAscii(CounterFolder(*record) + record->NewBaseName) : std::string();
    std::unique_ptr<TFileInfo> taken = TakeRecord(record);
    if (!taken)
        return taken;
    if (counted) {
        Recount(composed);
    } else if (open) {
        // The group comes back at once and may keep the name again (a RAW whose JPEG bears
        // the same stem): no one else holds it meanwhile.
        KeptNames.erase(kept);
        CopyNames.erase(kept);
    }
    return taken;
}

int TFileInfoList::RemoveRecords(const std::vector<TFileInfo *> &records)
{
    // One record at a time would cost a search and an erase over the whole list each: a
    // removal of many selected rows from a long list would take rows x list size.
    std::unordered_set<const TFileInfo *> doomed(records.begin(), records.end());
    std::unordered_map<const TFileInfo *, std::unique_ptr<TFileInfo>> taken;
    std::vector<std::unique_ptr<TFileInfo>> kept;
    kept.reserve(Records.size());
    for (std::unique_ptr<TFileInfo> &record : Records) {
        if (doomed.count(record.get()) != 0)
            taken.emplace(record.get(), std::move(record));
        else
            kept.push_back(std::move(record));
    }
    if (kept.size() != Records.size())
        ++Removals;
    Records = std::move(kept);
    int removed = 0;
    for (TFileInfo *record : records) {
        // extract() also passes over a record given twice.
        const auto released = taken.extract(record);
        if (released.empty())
            continue;
        Uncount(record);
        Notify(record, TListChange::lcRemoved);
        ++removed;
    }
    return removed;
}

void TFileInfoList::ClearAll()
{
    // Nothing is left to number: the next record starts afresh, as after a rebuild.
    NameCounter.clear();
    KeptNames.clear();
    CopyNames.clear();
    CountedNames.clear();
    CountedNamesCurrent = false;
    if (!Records.empty())
        ++Removals;
    while (!Records.empty()) {
        const std::unique_ptr<TFileInfo> released = std::move(Records.back());
        Records.pop_back();
        Notify(released.get(), TListChange::lcRemoved);
    }
}

std::vector<TFileInfoList::TCameraCount> TFileInfoList::Cameras() const
{
    std::vector<TCameraCount> cameras;
    std::unordered_map<std::string, std::size_t> place;
    for (const std::unique_ptr<TFileInfo> &record : Records) {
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
    // A group is named after its first photo with a shooting date, in its members' order.
    const TFileInfo *dated = &record;
    for (auto member = record.Companions.begin(); !dated->HasExifDate && member != record.Companions.end(); ++member)
        if (member->Record)
            dated = member->Record.get();
    if (dated->HasExifDate) {
        date.Source = TDateSource::dsExif;
        date.Shift = TimeShifts.For(*dated);
        date.Date = date.Shift == 0 ? dated->ExifDate : ShiftDateTime(dated->ExifDate, date.Shift);
        date.MilliSecond = dated->SubSecond;
        date.Suspicious = date.Date < EarliestPlausible || date.Date > LatestPlausible;
        return date;
    }
    if (NoExifChoice == TNoExifChoice::ncFileName && TryParseFileNameDate(record.BaseName, date.Date, date.DateOnly)) {
        date.Source = TDateSource::dsFileName;
        return date;
    }
    // A file date outside what the records keep (1980 to 2107) names nothing: such a photo
    // keeps its name in the list, and the run fails it (LacksFileDateForName).
    if (NoExifChoice != TNoExifChoice::ncKeepName && record.HasFileDate) {
        date.Source = TDateSource::dsFileDate;
        date.Date = record.FileDate;
    }
    return date;
}

void TFileInfoList::SetDatePattern(const std::string &pattern)
{
    DatePattern = pattern;
    Template = TNameTemplate::FromDatePattern(pattern);
}

void TFileInfoList::SetTemplate(const TNameTemplate &nameTemplate)
{
    DatePattern.clear();
    Template = nameTemplate;
}

void TFileInfoList::SetFolderPattern(const TFolderPattern &pattern)
{
    FolderPattern = pattern;
    FolderTemplate = TNameTemplate::FromDatePattern(pattern.Pattern());
}

TTemplateValues TFileInfoList::ValuesOf(const TFileInfo &record, const TNameDate &date, TDateTimeParts &parts) const
{
    TTemplateValues values;
    if (date.Source != TDateSource::dsNone) {
        parts = DecodeDateTime(date.Date);
        parts.MilliSecond = date.MilliSecond;
        values.Date = &parts;
    }
    values.Name = record.BaseName;
    // The folder's own name: what lies between the last two "/" of Dir.
    const std::string_view dir(record.Dir);
    const std::size_t end = dir.empty() ? 0 : dir.size() - 1;
    const std::size_t start = end == 0 ? 0 : dir.rfind('/', end - 1) + 1;
    values.Folder = dir.substr(start, end - start);
    values.Make = record.Make;
    values.Model = record.CameraModel;
    values.Lens = record.Lens;
    // A photo without the ISO tag reads 0.
    values.Iso = record.ISO == "0" ? std::string_view() : std::string_view(record.ISO);
    values.Counter = record.BatchPlace;
    return values;
}

void TFileInfoList::Compose(const TFileInfo &record, std::string &folder, std::string &name) const
{
    folder.clear();
    const bool needsDate = Template.HasDateFields() || !FolderTemplate.IsEmpty();
    const TNameDate date = needsDate ? DateOf(record) : TNameDate{};
    if (date.Source == TDateSource::dsNone && Template.HasDateFields()) {
        // Without a date, a name of dates keeps the file's own.
        name = record.BaseName;
        return;
    }
    TDateTimeParts parts;
    const TTemplateValues values = ValuesOf(record, date, parts);
    if (values.Date && !FolderTemplate.IsEmpty()) {
        FolderTemplate.Apply(values, Scratch);
        folder.append(Scratch).append(1, '/');
    }
    const std::size_t stem = Template.Apply(values, Scratch);
    folder.append(Scratch, 0, stem);
    name.assign(Prefix).append(Scratch, stem);
    // A template whose values were all empty would leave a name of the extension alone.
    if (name.empty() && !Template.IsEmpty())
        name = record.BaseName;
}

std::string TFileInfoList::ComposeName(const TFileInfo &record) const
{
    std::string folder, name;
    Compose(record, folder, name);
    return name;
}

bool TFileInfoList::LacksFileDateForName(const TFileInfo &record) const
{
    return Template.HasDateFields() && !record.HasFileDate && NoExifChoice != TNoExifChoice::ncKeepName
           && DateOf(record).Source == TDateSource::dsNone;
}

std::string TFileInfoList::DateFolder(const TFileInfo &record) const
{
    if (!MakesFolders())
        return {};
    std::string folder, name;
    Compose(record, folder, name);
    return folder;
}

std::string TFileInfoList::TargetFolder(const TFileInfo &record) const
{
    std::string folder;
    TargetFolder(record, folder);
    return folder;
}

void TFileInfoList::TargetFolder(const TFileInfo &record, std::string &folder) const
{
    const std::string &part = record.NewFolder;
    if (!SaveDir.empty()) {
        folder.assign(SaveDir).append(part);
        return;
    }
    const std::string &dir = record.Dir;
    const bool inPlace = !part.empty() && dir.size() >= part.size()
                         && dir.compare(dir.size() - part.size(), part.size(), part) == 0
                         && (dir.size() == part.size() || dir[dir.size() - part.size() - 1] == '/');
    folder.assign(dir);
    if (!inPlace)
        folder.append(part);
}

std::string TFileInfoList::CounterFolder(const TFileInfo &record) const
{
    return MakesFolders() ? TargetFolder(record) : std::string();
}

bool TFileInfoList::TakenOnDisk(const TFileInfo &record, const std::string &folder, const std::string &name) const
{
    if (!Contents || folder.empty())
        return false;
    // A group takes one counter: the name is free only when it is free for every member.
    const auto taken = [&](const std::string &fileName, const std::string &ownName) {
        // The member's own file, which the run renames or leaves, is no obstacle.
        return !(folder == record.Dir && SameTextBlind(fileName, ownName)) && Contents->Holds(folder, fileName);
    };
    if (taken(name + record.Ext, record.BaseName + record.Ext))
        return true;
    return std::any_of(record.Companions.begin(), record.Companions.end(),
                       [&](const TCompanion &member) { return taken(name + member.Suffix, member.Name); });
}

bool TFileInfoList::CopiedAs(const TFileInfo &record, const std::string &folder, const std::string &name) const
{
    const auto copied = [&](const std::string &fileName, const std::string &ownName) {
        return Contents->Holds(folder, fileName) && Contents->HoldsCopyOf(folder, fileName, record.Dir + ownName);
    };
    return copied(name + record.Ext, record.BaseName + record.Ext)
           && std::all_of(record.Companions.begin(), record.Companions.end(),
                          [&](const TCompanion &member) { return copied(name + member.Suffix, member.Name); });
}

bool TFileInfoList::CopiedAlready(const TFileInfo &record) const
{
    return !SaveDir.empty() && Contents && CopiedAs(record, TargetFolder(record), record.NewBaseName);
}

bool TFileInfoList::KeepCopyName(TFileInfo *record, const std::string &folder, const std::string &composed)
{
    if (SaveDir.empty() || !Contents || folder.empty())
        return false;
    // An earlier run numbered its copies from the plain name on: they lie among the names
    // present from there to the first one missing, in whatever order this list has them.
    for (int n = 1;; ++n) {
        const std::string name = Numbered(composed, n);
        if (!Contents->Holds(folder, name + record->Ext))
            return false;
        std::string kept = UpperCaseAscii(folder + name);
        if (KeptNames.count(kept) == 0 && CopiedAs(*record, folder, name)) {
            KeptNames.insert(kept);
            CopyNames.insert(std::move(kept));
            record->NewBaseName = name;
            return true;
        }
    }
}

std::string TFileInfoList::NextName(const TFileInfo &record, std::string counted, std::size_t folderLength)
{
    // The composed name goes out as it is for the first record, without a copy: a rebuild
    // gives out one name per record.
    std::string key = UpperCaseAscii(counted);
    const bool plainKept = !KeptNames.empty() && KeptNames.count(key) != 0;
    int &count = NameCounter[std::move(key)];
    const auto taken = [&](int n) {
        if (n == 1 ? plainKept : !KeptNames.empty() && KeptNames.count(UpperCaseAscii(Numbered(counted, n))) != 0)
            return true;
        return folderLength > 0
               && TakenOnDisk(record, counted.substr(0, folderLength), Numbered(counted, n).substr(folderLength));
    };
    int n = ++count;
    while (taken(n))
        n = ++count;
    return n == 1 ? std::move(counted) : Numbered(counted, n);
}

void TFileInfoList::NameRecord(TFileInfo *record, std::vector<std::string> &retaken)
{
    std::string composed;
    Compose(*record, record->NewFolder, composed);
    const std::string folder = CounterFolder(*record);
    std::string counted = folder.empty() ? std::move(composed) : folder + composed;
    const std::string own = folder + record->BaseName;
    if (CounterOf(own, counted) > 0 && !TakenOnDisk(*record, folder, record->BaseName)
        && KeptNames.insert(UpperCaseAscii(own)).second) {
        record->NewBaseName = record->BaseName;
        for (std::string &giver : GiversOf(own))
            retaken.push_back(std::move(giver));
    } else if (!KeepCopyName(record, folder, counted.substr(folder.size()))) {
        Count(record, std::move(counted), folder.size());
    }
}

TFileInfoList::TShotKey TFileInfoList::KeyOf(const TFileInfo &record) const
{
    const TNameDate date = DateOf(record);
    return {date.Source == TDateSource::dsNone, date.Date, date.MilliSecond};
}

bool TFileInfoList::ShotBefore(const TShotKey &a, const TFileInfo &first, const TShotKey &b, const TFileInfo &second)
{
    // Photos without a date come after those with one, by name.
    if (a.Undated != b.Undated)
        return b.Undated;
    if (!a.Undated && a.Date != b.Date)
        return a.Date < b.Date;
    if (a.MilliSecond != b.MilliSecond)
        return a.MilliSecond < b.MilliSecond;
    return CompareTextBlind(first.BaseName, second.BaseName) < 0;
}

std::vector<std::string> TFileInfoList::GiversOf(const std::string &name) const
{
    // The counter gives its numbers in order and skips only names kept at that moment, which
    // this one was not: it gave the name out if it has counted as far as its number. The
    // name is the first of a composed name, or a composed name with a counter suffix.
    const auto issued = [this](const std::string &composed) {
        const auto it = NameCounter.find(UpperCaseAscii(composed));
        return it == NameCounter.end() ? 0 : it->second;
    };
    std::vector<std::string> givers;
    if (issued(name) >= 1)
        givers.push_back(name);
    const std::size_t open = name.rfind('(');
    if (open != std::string::npos) {
        std::string composed = name.substr(0, open);
        const int n = CounterOf(name, composed);
        if (n >= 2 && issued(composed) >= n)
            givers.push_back(std::move(composed));
    }
    return givers;
}

void TFileInfoList::Count(TFileInfo *record, std::string counted, std::size_t folderLength)
{
    const std::size_t plain = counted.size();
    std::string named = NextName(*record, std::move(counted), folderLength);
    if (named.size() != plain)
        GaveCounter = true;
    if (CountedNamesCurrent)
        CountedNames[UpperCaseAscii(named)] = record;
    record->NewBaseName = folderLength == 0 ? std::move(named) : named.substr(folderLength);
}

bool TFileInfoList::IsCounted(const TFileInfo &record) const
{
    // An open record bears a counted name exactly when its new name is neither its own name,
    // which the counter never gives it, nor the name of copies made earlier, which it keeps.
    return IsOpen(record) && record.NewBaseName != record.BaseName
           && (CopyNames.empty() || CopyNames.count(UpperCaseAscii(CounterFolder(record) + record.NewBaseName)) == 0);
}

void TFileInfoList::IndexCountedNames()
{
    if (CountedNamesCurrent)
        return;
    CountedNamesCurrent = true;
    CountedNames.reserve(Records.size());
    for (const std::unique_ptr<TFileInfo> &record : Records) {
        if (IsCounted(*record))
            CountedNames[UpperCaseAscii(CounterFolder(*record) + record->NewBaseName)] = record.get();
    }
}

void TFileInfoList::Recount(const std::string &composed)
{
    IndexCountedNames();
    // The counter gave its names in list order, so walking them in counter order finds the
    // records in list order, each still open record of this composed name once.
    const std::string key = UpperCaseAscii(composed);
    const int issued = NameCounter[key];
    std::vector<std::pair<TFileInfo *, std::string>> counted;
    for (int n = 1; n <= issued; ++n) {
        const auto it = CountedNames.find(UpperCaseAscii(Numbered(composed, n)));
        if (it == CountedNames.end() || !IsOpen(*it->second))
            continue;
        std::string own = CounterFolder(*it->second) + ComposeName(*it->second);
        if (UpperCaseAscii(own) != key)
            continue;
        counted.emplace_back(it->second, std::move(own));
        CountedNames.erase(it);
    }
    // Numbered again in the order the counters follow.
    std::vector<TShotKey> keys;
    keys.reserve(counted.size());
    for (const auto &[record, own] : counted)
        keys.push_back(KeyOf(*record));
    std::vector<std::size_t> order(counted.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ShotBefore(keys[a], *counted[a].first, keys[b], *counted[b].first);
    });
    NameCounter[key] = 0;
    for (const std::size_t i : order) {
        auto &[record, own] = counted[i];
        const std::string before = record->NewBaseName;
        const std::size_t folderLength = CounterFolder(*record).size();
        Count(record, std::move(own), folderLength);
        if (record->NewBaseName != before)
            Notify(record, TListChange::lcRenamed);
    }
}

void TFileInfoList::Uncount(const TFileInfo *record)
{
    // A name kept by a removed record stays in KeptNames: counters then skip a name that no
    // record bears until the next rebuild, which makes no two names equal.
    if (CountedNames.empty())
        return;
    const auto it = CountedNames.find(UpperCaseAscii(CounterFolder(*record) + record->NewBaseName));
    if (it != CountedNames.end() && it->second == record)
        CountedNames.erase(it);
}

void TFileInfoList::RebuildNames()
{
    TRebuild rebuild;
    StartRebuild(rebuild);
    ContinueRebuild(rebuild, std::numeric_limits<std::size_t>::max());
}

void TFileInfoList::StartRebuild(TRebuild &rebuild)
{
    rebuild = {};
    rebuild.Started = ++RebuildsStarted;
    rebuild.Removals = Removals;
    LatestPlausible = DayAfterNow();
    // Another run, or another program, may have filled the target folders since.
    if (Contents)
        Contents->Forget();
    rebuild.Retired.swap(NameCounter);
    KeptNames.clear();
    CopyNames.clear();
    CountedNames.clear();
    CountedNamesCurrent = false;
    // One bucket per record up front: no rehashing while the names go in.
    NameCounter.reserve(Records.size());
    rebuild.Order.resize(Records.size());
    rebuild.Keys.resize(Records.size());
}

namespace {

// The runs of positions sorted one by one before the merges begin: short enough to sort by
// insertion, long enough to spare the first merge passes.
constexpr std::size_t SortedRun = 16;

} // namespace

bool TFileInfoList::OrderedBefore(const TRebuild &rebuild, std::size_t a, std::size_t b) const
{
    return ShotBefore(rebuild.Keys[a], *Records[a], rebuild.Keys[b], *Records[b]);
}

void TFileInfoList::OrderPart(TRebuild &rebuild, std::size_t &budget)
{
    using TStage = TRebuild::TStage;
    std::vector<std::size_t> &order = rebuild.Order;
    const std::size_t count = order.size();
    // A stable merge sort, so that records of one key keep their list order, as the counters
    // number them.
    while (budget > 0 && rebuild.Stage != TStage::Names) {
        switch (rebuild.Stage) {
        case TStage::Keys:
            for (; budget > 0 && rebuild.Next < count; ++rebuild.Next, --budget, ++rebuild.Worked) {
                order[rebuild.Next] = rebuild.Next;
                rebuild.Keys[rebuild.Next] = KeyOf(*Records[rebuild.Next]);
            }
            if (rebuild.Next == count) {
                rebuild.Stage = TStage::Runs;
                rebuild.Next = 0;
            }
            break;
        case TStage::Runs:
            while (budget > 0 && rebuild.Next < count) {
                const std::size_t end = std::min(count, rebuild.Next + SortedRun);
                for (std::size_t i = rebuild.Next + 1; i < end; ++i) {
                    const std::size_t moving = order[i];
                    std::size_t at = i;
                    for (; at > rebuild.Next && OrderedBefore(rebuild, moving, order[at - 1]); --at)
                        order[at] = order[at - 1];
                    order[at] = moving;
                }
                budget -= std::min(budget, end - rebuild.Next);
                rebuild.Worked += end - rebuild.Next;
                rebuild.Next = end;
            }
            if (rebuild.Next == count) {
                rebuild.Stage = TStage::Merges;
                rebuild.Next = 0;
                rebuild.Width = SortedRun;
                rebuild.Left = 0;
                rebuild.Right = std::min(count, SortedRun);
                rebuild.Merged.resize(count);
            }
            break;
        case TStage::Merges: {
            if (rebuild.Width >= count) {
                rebuild.Merged = {};
                rebuild.Keys = {};
                rebuild.Stage = TStage::Places;
                rebuild.Next = 0;
                break;
            }
            // The pair whose output the merge is writing: [start, middle) and [middle, end).
            const std::size_t start = rebuild.Next / (2 * rebuild.Width) * (2 * rebuild.Width);
            const std::size_t middle = std::min(count, start + rebuild.Width);
            const std::size_t end = std::min(count, start + 2 * rebuild.Width);
            for (; budget > 0 && rebuild.Next < end; ++rebuild.Next, --budget, ++rebuild.Worked) {
                // On a tie the left run's position goes first: it came first in the list.
                const bool right =
                    rebuild.Left == middle
                    || (rebuild.Right < end && OrderedBefore(rebuild, order[rebuild.Right], order[rebuild.Left]));
                rebuild.Merged[rebuild.Next] = right ? order[rebuild.Right++] : order[rebuild.Left++];
            }
            if (rebuild.Next < end)
                break;
            if (end == count) {
                // A pass is over: the merged runs are twice as long.
                order.swap(rebuild.Merged);
                rebuild.Width *= 2;
                rebuild.Next = 0;
            }
            rebuild.Left = rebuild.Next;
            rebuild.Right = std::min(count, rebuild.Next + rebuild.Width);
            break;
        }
        case TStage::Places: {
            for (; budget > 0 && rebuild.Next < count; ++rebuild.Next, --budget, ++rebuild.Worked) {
                TFileInfo &record = *Records[order[rebuild.Next]];
                if (IsOpen(record))
                    record.BatchPlace = ++rebuild.Place;
            }
            if (rebuild.Next == count) {
                rebuild.Stage = TStage::Names;
                rebuild.Next = 0;
            }
            break;
        }
        case TStage::Names:
            break;
        }
    }
}

bool TFileInfoList::ContinueRebuild(TRebuild &rebuild, std::size_t count)
{
    // Another rebuild gives the names now.
    if (rebuild.Started != RebuildsStarted)
        return true;
    // The positions being ordered or named moved.
    if (rebuild.Removals != Removals)
        StartRebuild(rebuild);
    for (std::size_t n = 0; n < count && !rebuild.Retired.empty(); ++n)
        rebuild.Retired.erase(rebuild.Retired.begin());
    OrderPart(rebuild, count);
    if (rebuild.Stage != TRebuild::TStage::Names)
        return false;
    const std::size_t end = rebuild.Next + std::min(count, Records.size() - std::min(Records.size(), rebuild.Next));
    for (; rebuild.Next < end; ++rebuild.Next, ++rebuild.Worked) {
        // A list that grew since the start names its newcomers last, in list order.
        const bool newcomer = rebuild.Next >= rebuild.Order.size();
        TFileInfo *record = Records[newcomer ? rebuild.Next : rebuild.Order[rebuild.Next]].get();
        if (!IsOpen(*record))
            continue;
        const bool numbered = std::exchange(GaveCounter, false);
        NameRecord(record, rebuild.Retaken);
        if (newcomer && GaveCounter)
            rebuild.NewcomerNumbered = true;
        GaveCounter = GaveCounter || numbered;
        Notify(record, TListChange::lcRenamed);
    }
    if (rebuild.Next < Records.size())
        return false;
    // A name that a record further down kept after the counter had given it out: the records
    // of that composed name are numbered again around every name kept, as if all kept names
    // had been known from the start. One pass over the list in the usual case, where no
    // record keeps a name the counter reached first.
    for (const std::string &composed : rebuild.Retaken)
        Recount(composed);
    rebuild.Retaken.clear();
    GaveCounter = rebuild.NewcomerNumbered;
    return true;
}
