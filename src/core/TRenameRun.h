// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRunJournalEntry.h"
#include "core/TRunPlan.h"
#include "model/TFailure.h"
#include "platform/FileOps.h"
#include "platform/TFolderResolver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// How one step of a run ended.
enum class TStepOutcome : std::uint8_t {
    soRenamed = 0,
    soCopied = 1,
    soLeftAlone = 2, // the file already bore its name
    soFailed = 3,
    soAlreadyThere = 4, // its copy was in the save folder already, under its new name
    soLinkSkipped = 5,  // a symbolic link to a photo, left alone
};

// One step's result: how it ended, why it failed, and whether the file system made the run
// claim the new name with a placeholder first.
struct TStepResult {
    TStepOutcome Outcome = TStepOutcome::soLeftAlone;
    TFailure Failure;
    bool Placeholder = false;
};

struct TRunResult {
    int Total = 0; // steps in the plan, records already done included
    int Succeeded = 0;
    int Ignored = 0;
    int Failed = 0;
    bool Cancelled = false;
    // The operations done, in the order they were done (TRenameBatch::Perform moves them on
    // into the batch's UndoJournal); only the date folders without SetKeepJournal.
    std::vector<TRunJournalEntry> Journal;
    TFailure JournalFailure; // the journal file could not be written: the run stopped
    // The folders where the file system could neither rename without replacing nor link, so
    // that each new name was claimed by a placeholder first; in the order first met.
    std::vector<std::string> PlaceholderFolders;
};

// Performs a run's plan in its order: renames in place or copies into the save folder, never
// over an existing file, and never a file other than the one each record analysed. Each
// operation is announced before it begins and recorded after it ends, so that a journal kept
// through the callbacks always knows every step that may have happened. Steps go in batches:
// the batch's date folders are made (each announced first, through FolderIntent) and its
// operations announced, Flush makes that durable (with the outcomes of the batch before),
// then the operations are performed and their outcomes recorded; Flush once more at the end,
// also after a cancel or a stop, so that the journal is whole when Execute returns. An
// operation announced but not begun (a cancel, a group stopped by a member that failed) is
// recorded as failed, nothing moved.
// A record whose step succeeded describes its file under the new path afterwards (the copy,
// after a copy).
class TRenameRun {
public:
    struct TCallbacks {
        // Before each step: a window handles its pending events.
        std::function<void()> HandleEvents;
        // Then asked whether the run was cancelled; true stops it before this step.
        std::function<bool()> Cancelled;
        // For each rename or copy of a batch (a group's members included), before the batch's
        // first operation, with what it is about to do (Result unknown yet).
        std::function<void(const TRunJournalEntry &intent)> Announce;
        // Right after the run made a date folder for a batch, with its entry; the batch's Flush
        // follows before any photo goes into it.
        std::function<void(const TRunJournalEntry &entry)> FolderMade;
        // Right after the operation, with its entry (Result filled) or its failure; also for an
        // announced operation the run stopped before (a failure without errno).
        std::function<void(const TRunJournalEntry &entry, const TFailure &failure)> Completed;
        // Right after the run took back an operation of a group that could not move as a
        // whole, with the entry Completed had recorded.
        std::function<void(const TRunJournalEntry &entry)> RolledBack;
        // After every step, also one left alone: its outcome, and the position (1 to N) of
        // the total. On success the step's record already has its new Dir and BaseName.
        std::function<void(const TPlanStep &step, const TStepResult &result, int position, int total)> StepDone;
        // After a batch's announcements, and at the end: what was told so far must be durable
        // before the run goes on. False before a batch stops the run.
        std::function<bool()> Flush;
        // Right before the run makes a date folder that is missing, with its entry (Result
        // unknown yet), so that a run killed before FolderMade still names it. False stops the
        // run before the folder is made.
        std::function<bool(const TRunJournalEntry &intent)> FolderIntent;
        // At the end, for a folder the run made and left empty (all its photos failed or
        // went back), once it is removed again.
        std::function<void(const TRunJournalEntry &entry)> FolderRemoved;
    };

    TRenameRun(TFileOps &fileOps, TCallbacks callbacks);

    // With a second TFileOps (one object per thread), the plain renames of each batch (one
    // file renamed within its folder) go on two threads once the batch's intents are flushed,
    // all of one folder on the same thread in plan order, and only in folders that no other
    // operation of the batch touches: renames in different folders cannot meet, so every
    // outcome is the one the plan's order gives. Each is still checked, recorded, reported and
    // journalled in plan order. For a caller that neither handles events nor cancels between
    // steps (the callbacks for both empty); otherwise it is not used.
    void SetSecondFileOps(TFileOps *second) { SecondOps = second; }

    // Off: the result's Journal keeps only the date folders the run made, not the renames and
    // copies, for a caller that keeps no undo in memory (the callbacks still hear of each).
    // On by default.
    void SetKeepJournal(bool keep) { KeepJournal = keep; }

    // Gives the steps [first, last) of a plan, in order; they stay valid until the next call.
    using TStepsOf = std::function<const TPlanStep *(std::size_t first, std::size_t last)>;
    // Performs a plan of total steps, taken a batch at a time, so that a long plan need not be
    // held whole beside the journal the run fills.
    TRunResult Execute(std::size_t total, const TStepsOf &stepsOf);

private:
    // A batch's step once announced: the journal entries of its operations (the record's,
    // then each companion's), or why its date folders failed.
    struct TPreparedStep {
        std::vector<TRunJournalEntry> Entries;
        TFailure FolderFailure;
        std::size_t Begun = 0; // Entries before this one have begun
        // The outcome of its rename when it was done ahead (SetSecondFileOps).
        const TFileOpResult *Ahead = nullptr;
    };

    // A batch's plain renames done ahead of their bookkeeping, a folder (unit) at a time by
    // whichever thread takes it next. Only a run that cannot be cancelled goes ahead, and
    // nothing else stops it within a batch: every step planned ahead is performed.
    struct TAhead {
        std::vector<std::vector<std::size_t>> Units; // per folder, its steps (batch index) in order
        std::vector<bool> Planned;                   // per step of the batch: done ahead
        std::vector<TFileOpResult> Results;          // per step of the batch
        // Per step: 0 not yet, 1 done.
        std::unique_ptr<std::atomic<std::uint8_t>[]> States;
        std::atomic<std::size_t> NextUnit{0};
    };

    // Makes the date folders and announces the operations of a batch's steps, then flushes.
    // False when the journal could not be written (FolderIntent or Flush).
    bool AnnounceBatch(const TPlanStep *steps, std::size_t count, TRunResult &result,
                       std::vector<TPreparedStep> &prepared);
    // Makes entry the intent of one rename or copy, its paths resolved; the entry's path texts
    // keep their room from the batch before.
    void Intent(TRunJournalEntry &entry, const std::string &source, const std::string &target,
                const TFileIdentity &expected, const TFileInfo &record, bool copy);
    // Records the announced operations not begun yet, of one step or of steps [from, to), as
    // never begun.
    void Withdraw(TPreparedStep &ready);
    void Withdraw(std::vector<TPreparedStep>::iterator from, std::vector<TPreparedStep>::iterator to);
    // Performs one step and reports it.
    void PerformStep(const TPlanStep &step, TPreparedStep &ready, int position, TRunResult &result);
    // Makes the step's missing date folders, one level at a time, each told to FolderMade and
    // added to the result's journal. A failure fails the step; stop says FolderIntent could
    // not write the folder's intent.
    TFailure MakeFolders(const TPlanStep &step, TRunResult &result, bool &stop);
    // Renames or copies the step's file and then its companions, each recorded.
    // When a companion cannot follow (its new name taken, its operation failed), the files
    // already moved go back, latest first, and the step fails with the companion's reason.
    // On success the record and its companions describe the files under their new names.
    TFailure MoveGroup(const TPlanStep &step, TPreparedStep &ready, TRunResult &result, TStepResult &stepResult);
    // Performs and records one announced operation; on success entry is complete and in the
    // result's journal. ahead: its outcome when it was performed ahead already.
    TFailure MoveFile(TRunJournalEntry &entry, const TFileIdentity &expected, const TFileOpResult *ahead,
                      TRunResult &result, TStepResult &stepResult);
    // Picks the steps of a batch to rename ahead and groups them by folder; false when fewer
    // than two folders would share the work.
    bool PlanAhead(const TPlanStep *steps, const std::vector<TPreparedStep> &prepared, TAhead &ahead);
    // The folder's file (device, inode), remembered for the run; none when it cannot be seen.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderFile(std::string_view path);
    // Takes the next unit not taken and renames its steps with ops; false when none is left.
    static bool RenameNextUnit(TAhead &ahead, TFileOps &ops, const TPlanStep *steps,
                               const std::vector<TPreparedStep> &prepared);
    // Waits until the batch step's rename done ahead has ended, renaming units meanwhile.
    void AwaitAhead(TAhead &ahead, std::size_t index, const TPlanStep *steps,
                    const std::vector<TPreparedStep> &prepared);
    // Removes the folders this run made and left empty, latest first, and takes them out of
    // the result's journal.
    void RemoveEmptyFolders(TRunResult &result);
    // Takes one operation of a group back; true when the file is where it was.
    bool TakeBack(const TRunJournalEntry &entry, TRunResult &result);

    TFileOps &FileOps;
    TFileOps *SecondOps = nullptr;
    TCallbacks Callbacks;
    TFolderResolver Resolver{FileOps};
    // Folders (resolved) made or found to be real folders during this run: the next photos
    // into them need no system call.
    std::unordered_set<std::string> ReadyFolders;
    // Folders copied into during this run, cleared of the temporaries killed copies left.
    std::unordered_set<std::string> SweptFolders;
    using TFolderFiles = std::map<std::string, std::optional<std::pair<std::uint64_t, std::uint64_t>>, std::less<>>;
    TFolderFiles FolderFiles;
    const TFolderFiles::value_type *LastFolder = nullptr; // the folder FolderFile gave last
    bool KeepJournal = true;
};
