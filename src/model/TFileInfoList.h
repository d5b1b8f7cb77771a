// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFolderPattern.h"
#include "base/TObserverList.h"
#include "model/IFileListObserver.h"
#include "model/IFolderContents.h"
#include "model/TFileInfo.h"
#include "model/TNameDate.h"
#include "model/TNameTemplate.h"
#include "model/TTimeShiftTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The work list: owns its records in the order they arrived, keeps the naming settings (date
// pattern, prefix, save folder, the choice for photos without a shooting date and the cameras'
// time shifts), decides which date names each record and from where, composes its new name,
// makes new names unique with a "(0002)" counter and tells its observers of every change.
// Used on the UI thread only.
//
// A pending or failed record whose current name already is one its date gives it (the
// composed name, or that name with a counter suffix) keeps it, so that a second run over
// renamed photos leaves them where they are instead of swapping their numbers; the counters
// of the other records skip the names so kept.
//
// With a folder pattern, each record with a date also gets the date folder it goes into, and
// the counter runs per target folder: it passes over the names planned for that folder and
// the names other files already bear in it (asked through IFolderContents). Without one, the
// counter runs over the whole list, whatever folder each file is in, and looks at no disk.
// A copy into date folders that finds its group copied there by an earlier run (the same size
// and contents, under the composed name or one with a counter) takes the copies' name, and
// the run leaves them be (CopiedAlready) instead of making second copies.
class TFileInfoList {
public:
    TFileInfoList();
    ~TFileInfoList();
    TFileInfoList(const TFileInfoList &) = delete;
    TFileInfoList &operator=(const TFileInfoList &) = delete;

    int Count() const { return static_cast<int>(Records.size()); }
    TFileInfo *Item(int index) const { return Records[static_cast<std::size_t>(index)].get(); }

    // The observer hears of every change until the registration ends. Const: an observer
    // reads the list, it does not change it.
    [[nodiscard]] TObserverRegistration AddObserver(IFileListObserver *observer) const
    {
        return Observers.Add(observer);
    }

    // A series of records is about to be added, one at a time, with no event handled between
    // them, and the list expects to hold about count records soon: makes room in its own maps
    // and has its observers make room in theirs, while it is cheap. EndAdding closes the
    // series, so that observers act on its additions at once (the list view shows all its rows
    // in one insertion, not one by one).
    void BeginAdding(std::size_t count);
    void EndAdding();

    // Takes ownership, appends and tells lcAdded; returns the record, now the list's. A pending or failed record gets the name a
    // rebuild of the whole list would give it, so the list shows the names the run will use
    // (as long as records come in shooting order: the counters of one appended out of that
    // order, and its {counter}, follow the list until the next rebuild);
    // should it keep a name the counter had given to an earlier record, the records of that
    // composed name are numbered again and those whose name changed told lcRenamed. A done
    // record gets its composed name, without counter. With beside, the record is not appended
    // but placed right after beside and the records of its folder and stem that follow it (a
    // file of a photo's stem listed on its own stays next to that photo).
    TFileInfo *AddRecord(std::unique_ptr<TFileInfo> record, const TFileInfo *beside = nullptr);
    // Appends and tells lcAdded without composing a new name, for a caller that rebuilds all
    // names before anyone reads one (a list named once, right before its run): the counter
    // would otherwise do its work twice.
    TFileInfo *AddUnnamed(std::unique_ptr<TFileInfo> record);
    // Takes the record out, tells lcRemoved, then releases it; -1 if it is not listed.
    int RemoveRecord(TFileInfo *record);
    // Takes the record out and tells lcRemoved, as RemoveRecord does, but hands it to the
    // caller (a photo that joins another's group); nullptr if it is not listed. position, if
    // given, gets where it stood.
    std::unique_ptr<TFileInfo> TakeRecord(TFileInfo *record, int *position = nullptr);
    // Takes the record out as TakeRecord does, for a photo whose group is listed again under
    // another lead right after: the records the counter named after its composed name are
    // numbered again without it, and a name it kept is free again, so that the list shows the
    // names the run will give (a rebuild names only the records listed).
    std::unique_ptr<TFileInfo> TakeForGroup(TFileInfo *record);
    // Removes many records in one pass over the list: each listed one is taken out, then told
    // as lcRemoved in the order given and released right after its notification. While the
    // notifications run, none of the given records is listed any more. Records not listed are
    // passed over. Returns how many were removed.
    int RemoveRecords(const std::vector<TFileInfo *> &records);
    // Removes every record from the last to the first, as RemoveRecord does.
    void ClearAll();

    // The setters only store: the callers rebuild the names themselves. A date pattern is the
    // preset template of its name (TNameTemplate::FromDatePattern); a template the user wrote
    // replaces it, and the pattern reads empty then.
    void SetDatePattern(const std::string &pattern);
    void SetTemplate(const TNameTemplate &nameTemplate);
    void SetPrefix(const std::string &prefix) { Prefix = prefix; }
    void SetSaveDir(const std::string &dir) { SaveDir = dir; }
    void SetNoExifChoice(TNoExifChoice choice) { NoExifChoice = choice; }
    void SetTimeShifts(const TTimeShiftTable &shifts) { TimeShifts = shifts; }
    void SetFolderPattern(const TFolderPattern &pattern);
    // Where the counter learns what the target folders hold already; none: it looks at no disk.
    void SetFolderContents(IFolderContents *contents) { Contents = contents; }

    const std::string &GetDatePattern() const { return DatePattern; }
    const TNameTemplate &GetTemplate() const { return Template; }
    const std::string &GetPrefix() const { return Prefix; }
    const std::string &GetSaveDir() const { return SaveDir; }
    TNoExifChoice GetNoExifChoice() const { return NoExifChoice; }
    const TTimeShiftTable &GetTimeShifts() const { return TimeShifts; }
    const TFolderPattern &GetFolderPattern() const { return FolderPattern; }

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
    // The record's date folder and name at once: folder gets the folders below the target
    // (each ending in "/"), name the stem. Both strings keep their memory from call to call.
    void Compose(const TFileInfo &record, std::string &folder, std::string &name) const;
    // The values a template names the record with, its date being date; parts holds the
    // date's fields, which the values point at.
    TTemplateValues ValuesOf(const TFileInfo &record, const TNameDate &date, TDateTimeParts &parts) const;
    // True when the naming rule takes the record's file date (a pattern is set, the record has
    // no shooting date and the file date is chosen for such records) and the record has none.
    // Its name is then its current one, and the run fails it instead of keeping it.
    bool LacksFileDateForName(const TFileInfo &record) const;
    // The folders of the record under the folder pattern and the template, "2019/07/"; empty
    // without either, or without a date where they need one.
    std::string DateFolder(const TFileInfo &record) const;
    // The folder the run puts the record's file in, ending in "/": the save folder or, in
    // place, the folder the file is in, each with the record's NewFolder below it. A file that
    // already lies in its date folder (the folder it is in ends with NewFolder) stays in it.
    std::string TargetFolder(const TFileInfo &record) const;
    // The same into folder, which keeps its memory from call to call (a plan's step per photo).
    void TargetFolder(const TFileInfo &record, std::string &folder) const;
    // True when the run copies the record into the save folder and its target folder holds,
    // under the record's new name, a copy of its file and of each member's (the same size and
    // contents): an earlier run copied them there, and this one leaves them be.
    bool CopiedAlready(const TFileInfo &record) const;
    // Gives every pending or failed record, in list order, a fresh unique new name: its
    // current name when it keeps it, otherwise the next by counter around every kept name.
    void RebuildNames();
    // True when a record was given a "(0002)"-style counter since the last rebuild: one listed
    // after a repeat shot before it is numbered in list order until the names are rebuilt.
    bool NumberedSinceRebuild() const { return GaveCounter; }
    // Where a record stands in the order the counters follow.
    struct TShotKey {
        bool Undated = true;
        TDateTime Date = 0;
        int MilliSecond = 0;
    };
    // The same rebuild a part at a time, so that a window can handle its events between the
    // parts of a long list: StartRebuild, then ContinueRebuild until it returns true. The names
    // are those RebuildNames gives. The order the counters follow is found in parts too (each
    // record's key, then a merge sort of the positions), as sorting 100,000 records at once
    // stopped the window for longer than a part should. Records appended meanwhile are named
    // last, in list order; a record taken out meanwhile starts the rebuild afresh at its next
    // part, since the positions it orders moved; another rebuild started meanwhile takes over
    // the names, and this one ends at its next part.
    struct TRebuild {
        // What the next part does: find the records' keys, sort short runs of positions, merge
        // the runs, give the places, name the records.
        enum class TStage : std::uint8_t { Keys, Runs, Merges, Places, Names };
        TStage Stage = TStage::Keys;
        // The next record of the stage (in Order from the places on), or the next position of
        // the merge's output.
        std::size_t Next = 0;
        // How much work the parts have done: a record keyed, placed or named, a position
        // sorted or merged each count one, as ContinueRebuild's count does.
        std::size_t Worked = 0;
        // The records' positions by shooting time to the millisecond, then current name, then
        // list position: the order the counters follow, so that a burst is numbered as shot.
        std::vector<std::size_t> Order;
        std::vector<TShotKey> Keys; // by list position, while the order is found
        // The merge: runs of Width positions of Order go in pairs into Merged; Left and Right
        // are the next positions of the pair's two runs.
        std::vector<std::size_t> Merged;
        std::size_t Width = 0;
        std::size_t Left = 0;
        std::size_t Right = 0;
        int Place = 0;                    // the last BatchPlace given
        std::vector<std::string> Retaken; // composed names to number again at the end
        // The counters of the rebuild before, released a part at a time: freeing 100,000 names
        // at once took longer than a part should.
        std::unordered_map<std::string, int> Retired;
        // The list's counts of rebuilds started and of removals when this one started.
        std::uint64_t Started = 0;
        std::uint64_t Removals = 0;
        // A record appended meanwhile got a counter: numbered in list order, not as shot.
        bool NewcomerNumbered = false;
    };
    void StartRebuild(TRebuild &rebuild);
    // Does up to count more of the work (the records keyed or named, the positions sorted);
    // at the end numbers again what needs it and returns true.
    bool ContinueRebuild(TRebuild &rebuild, std::size_t count);

private:
    void Notify(TFileInfo *record, TListChange change);
    // Does up to budget of the rebuild's work of finding the order the counters follow and
    // giving each open record its BatchPlace, taking what it did off budget.
    void OrderPart(TRebuild &rebuild, std::size_t &budget);
    // Whether the record at list position a comes before the one at b, by the keys found.
    bool OrderedBefore(const TRebuild &rebuild, std::size_t a, std::size_t b) const;
    // Names an open record as the rebuild does at its place in the list: it keeps its current
    // name when that is one of its own and no record before it keeps it, otherwise it gets
    // the next by counter. When it keeps a name the counter had given out already, the
    // composed names that gave it are added to retaken.
    void NameRecord(TFileInfo *record, std::vector<std::string> &retaken);
    TShotKey KeyOf(const TFileInfo &record) const;
    static bool ShotBefore(const TShotKey &a, const TFileInfo &first, const TShotKey &b, const TFileInfo &second);

    std::vector<std::string> GiversOf(const std::string &name) const;
    // The names the counter keeps are the composed names with the record's CounterFolder in
    // front: one run of numbers per target folder.
    std::string CounterFolder(const TFileInfo &record) const;
    // Whether names may lie in folders below the file's own.
    bool MakesFolders() const { return !FolderPattern.IsNone() || Template.HasFolders(); }
    // Whether another file than the record's own already bears name + its extension in folder.
    bool TakenOnDisk(const TFileInfo &record, const std::string &folder, const std::string &name) const;
    // Whether folder holds a copy of the record's file and of each member's under name.
    bool CopiedAs(const TFileInfo &record, const std::string &folder, const std::string &name) const;
    // For a copy into date folders: names the record after the copies an earlier run made of
    // its group in the counter folder, under composed or composed with a counter, and keeps
    // that name from the others; false when there are none.
    bool KeepCopyName(TFileInfo *record, const std::string &folder, const std::string &composed);
    // The counted name (folderLength bytes of counter folder, then the composed name) with
    // the next counter suffix that no kept name and no file in the folder has.
    std::string NextName(const TFileInfo &record, std::string counted, std::size_t folderLength);
    // Names the record by counter and files the name under it.
    void Count(TFileInfo *record, std::string counted, std::size_t folderLength);
    // Numbers again, in list order, the records that the counter named after composed.
    void Recount(const std::string &composed);
    // Forgets the name the counter gave the record, which leaves the list.
    void Uncount(const TFileInfo *record);
    // Whether the counter gave the record its new name.
    bool IsCounted(const TFileInfo &record) const;
    // Fills CountedNames from the list when a rebuild has left it empty.
    void IndexCountedNames();

    std::vector<std::unique_ptr<TFileInfo>> Records;
    // Names compared without regard to ASCII case: keyed by the upper-cased name.
    std::unordered_map<std::string, int> NameCounter;
    // The names records keep, and the names the counter gave, each with its record. Only a
    // name kept after the counter gave it out needs to know who holds it, which few lists ever
    // see: CountedNames is filled from the list the first time, and kept current from then
    // until the next rebuild or clear.
    std::unordered_set<std::string> KeptNames;
    std::unordered_map<std::string, TFileInfo *> CountedNames;
    // Of the kept names, those of copies an earlier run made (KeepCopyName).
    std::unordered_set<std::string> CopyNames;
    bool CountedNamesCurrent = false;
    bool GaveCounter = false; // NumberedSinceRebuild
    // How many rebuilds have started, and how many times records left the list: a rebuild
    // made in parts sees by them whether it still holds (TRebuild).
    std::uint64_t RebuildsStarted = 0;
    std::uint64_t Removals = 0;
    mutable TObserverList<IFileListObserver> Observers;
    TNoExifChoice NoExifChoice = TNoExifChoice::ncKeepName;
    TTimeShiftTable TimeShifts;
    TFolderPattern FolderPattern;
    IFolderContents *Contents = nullptr;
    // A shooting date after this is suspicious: a day after the last rebuild's "now".
    TDateTime LatestPlausible = 0;
    std::string Prefix;
    std::string SaveDir;
    std::string DatePattern;
    TNameTemplate Template;       // the stem, and folders where it holds "/"
    TNameTemplate FolderTemplate; // the folder pattern's
    mutable std::string Scratch;  // where the templates are applied, reused from record to record
};
