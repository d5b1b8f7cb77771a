// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TCompanionFinder.h"
#include "core/TFilePathIndex.h"
#include "core/TFolderContents.h"
#include "core/TJournalFile.h"
#include "core/TPlanMaker.h"
#include "core/TRenameRun.h"
#include "core/TRunPlan.h"
#include "core/TUndoRun.h"
#include "model/TFileInfoList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TFileOps;
class TRecordBuilder;

// The batch of photos being renamed, the one core under the window and the command line: the
// work list with its path index, the analysis of paths into records, the run's plan, the run,
// and the journal of what the last run did with its undo. A record that a run or an undo moves
// is updated here, once, in the list, the index and the journal. The front ends gather
// options, show progress and say the outcomes in their own words.
class TRenameBatch {
public:
    explicit TRenameBatch(TFileOps &fileOps);
    ~TRenameBatch();
    TRenameBatch(const TRenameBatch &) = delete;
    TRenameBatch &operator=(const TRenameBatch &) = delete;

    TFileInfoList &List() { return FileList; }
    TFilePathIndex &PathIndex() { return Index; }

    // One path's analysis: the record builder's outcome (-1 unreadable, 0 not a photo to
    // list, 1 read) and the record it made, if any.
    struct TAnalysis {
        int Outcome = 0;
        std::unique_ptr<TFileInfo> Record;
    };
    // Builds the records of many paths on every core; each result keeps its path's place.
    // progress (optional) is called on the calling thread with the count done so far.
    static std::vector<TAnalysis> AnalyseAll(const std::vector<std::string> &paths,
                                             const std::function<void(int done, int total)> &progress);
    // The same, handing each result to take on the calling thread in the paths' order as soon
    // as it and every one before it are built, so that the caller lists records while the
    // other cores still analyse; the calling thread analyses too whenever the next result is
    // not ready. progress counts the results taken. setUp (optional) is called with each
    // thread's builder before its first record: what the caller needs not be built
    // (TRecordBuilder::SetShownTexts, SetHeadHashes).
    static void AnalyseInOrder(const std::vector<std::string> &paths,
                               const std::function<void(int done, int total)> &progress,
                               const std::function<void(std::size_t index, TAnalysis &result)> &take,
                               const std::function<void(TRecordBuilder &builder)> &setUp = nullptr);

    // Lists an analysed record unless its file is listed already (the same file reached by
    // another path); false then, and the record is released. With companions, a photo whose
    // folder and stem (case-blind) a listed photo has joins that one's group instead of taking
    // a row of its own, whatever order they come in: the group's lead is its first member in
    // the order JPEG, HEIF, RAW, live photo video (base/CompanionKinds), and a newcomer that
    // ranks before the lead takes its row (appended, the former lead among its members). A
    // listed photo also gets the sidecars of its folder that bear its stem.
    bool Add(std::unique_ptr<TFileInfo> record);

    // Whether files sharing a photo's stem travel with it (on by default). Switching groups
    // the list anew: off lists each member photo on its own again and leaves the sidecars
    // alone; on gathers the listed photos of one stem into groups. The caller rebuilds the
    // names afterwards, as after any option.
    void SetCompanions(bool on);

    // For a front end that makes one plan of the list, performs it and then lets the list go
    // (the command line): Add composes no names and looks up no sidecars (the plan does both,
    // once), the path index stops following the records once the run begins, and the run's
    // operations are not kept for an undo from memory, since nothing asks after the run; its
    // plain renames go on two threads, folder by folder (TRenameRun::SetSecondFileOps).
    // Off by default: the window lists, shows, runs and undoes the same list many times.
    void SetSingleRun(bool on)
    {
        SingleRun = on;
        Index.SetMovesFollowed(!on);
    }

    // A folder's entries as a scan has just read them, for the next plan to find its sidecars
    // in without reading the folder again (TCompanionFinder::Offer).
    void OfferListing(const std::string &folder, const std::vector<TDirectoryScanner::TListedEntry> &entries)
    {
        Sidecars.Offer(folder, entries);
    }

    // Gives every pending and failed record a fresh unique name and lists, for every record in
    // list order, what the run will do; with companions, each group's sidecars are looked up
    // anew first (one read per folder) and listed as the step's members.
    TRunPlan MakePlan();
    // The same plan, to be made a part at a time (a window handles its events in between).
    TPlanMaker StartPlan();

    struct TRunCallbacks {
        std::function<void()> HandleEvents;
        std::function<bool()> Cancelled;
        std::function<void(const TPlanStep &step, const TStepResult &result, int position, int total)> StepDone;
    };
    // Creates the journal the next run writes at path. replace: an old file there is removed
    // first (the window's own journal, which holds only its last run); otherwise an existing
    // file makes it fail.
    TFailure StartJournal(const std::string &path, bool replace);
    // Performs the plan, journalling every operation (intent before, outcome after) in the
    // journal started, if any, a batch of steps per write; a journal that cannot be written
    // stops the run before anything more begins. When it returns, the journal is written
    // whole and durable. The run's operations become the journal an undo takes back: they are
    // moved from the result's Journal into UndoJournal.
    TRunResult Perform(const TRunPlan &plan, const TRunCallbacks &callbacks);
    // The same for the plan of a maker that has given the names (TPlanMaker::GiveNames): its
    // steps are made a batch at a time as the run reaches them.
    TRunResult Perform(const TPlanMaker &maker, const TRunCallbacks &callbacks);

    // Takes the operations not yet undone from a journal file as the journal to undo; its
    // undo marks go into that file.
    TFailure LoadJournal(const std::string &path, int &damagedLine);
    // Whether a photo is left to undo (folders alone are no undo of their own).
    bool CanUndo() const;
    const std::vector<TRunJournalEntry> &UndoJournal() const { return Journal; }
    // Lets go of the journal; with removeFile, also of its file.
    void ForgetJournal(bool removeFile);

    struct TUndoCallbacks {
        std::function<void()> HandleEvents;
        std::function<bool()> Cancelled;
        // After each entry, with the listed record it moved back, if any (updated already).
        std::function<void(const TRunJournalEntry &entry, TFileInfo *record, const TFailure &failure, int position,
                           int total)>
            EntryUndone;
    };
    // Undoes the journal from its last operation back; what was taken back leaves it, the
    // rest stays for another try. The date folders the run made are removed once empty; one
    // that still holds something stays, and stays in the journal while photos are left to
    // undo. The callbacks hear of the photos only. A listed record whose file went back gets its old path,
    // file and status again.
    TUndoResult Undo(const TUndoCallbacks &callbacks);

private:
    // Appends the record to the list, named unless the list serves a single run; with beside,
    // in the window's list, right after beside (TFileInfoList::AddRecord).
    void List(std::unique_ptr<TFileInfo> record, const TFileInfo *beside = nullptr);
    // Files a record a run moved under its new path and file in the path index, unless the
    // list serves a single run and nothing looks a record up after it.
    void FollowMoved(TFileInfo *record);
    // Gives the listed record of an entry undone its old path, file and status; nullptr when
    // no record is listed for it. member tells whether a listed group's member was given back.
    TFileInfo *RecordUndone(const TRunJournalEntry &entry, bool &member);
    // Both Performs: the plan's total steps, given a batch at a time.
    TRunResult Run(std::size_t total, const TRenameRun::TStepsOf &stepsOf, const TRunCallbacks &callbacks);
    // Makes member one of the lead's group: photos stay in the order of their rank, before
    // the sidecars; a sidecar found under the member's name gives way to it.
    static void Join(TFileInfo &lead, std::unique_ptr<TFileInfo> member);
    // Gives the listed group member of an entry undone its old name and file; nullptr when
    // no group lists it.
    TCompanion *MemberUndone(const TRunJournalEntry &entry);

    TFileOps &FileOps;
    TFolderContents TargetContents; // declared before the list, which asks it while it names
    bool Companions = true;
    bool SingleRun = false;
    // The listed group members by file (device, inode), built by an undo when it first needs it.
    std::map<std::pair<std::uint64_t, std::uint64_t>, TCompanion *> MembersByFile;
    bool MembersIndexed = false;
    TFileInfoList FileList;
    TFilePathIndex Index;
    TCompanionFinder Sidecars; // finds a photo's sidecars through Index
    // The index follows the list until the batch goes; ended before the list, so that the
    // index does not hear of every record the list releases.
    TObserverRegistration IndexFollows;
    std::vector<TRunJournalEntry> Journal;
    std::string JournalPath;
    std::unique_ptr<TJournalFile> RunJournal; // open from StartJournal to the end of the run
};
