// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRunJournalEntry.h"
#include "core/TRunPlan.h"
#include "model/TFailure.h"
#include "platform/TFolderResolver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class TFileOps;

// How one step of a run ended.
enum class TStepOutcome : std::uint8_t {
    soRenamed = 0,
    soCopied = 1,
    soLeftAlone = 2, // the file already bore its name
    soFailed = 3,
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
    // into the batch's UndoJournal).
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
// the batch's date folders are made and its operations announced, Flush makes that durable
// (with the outcomes of the batch before), then the operations are performed and their
// outcomes recorded; Flush once more at the end. An operation announced but not begun (a
// cancel, a stop) is recorded as failed, nothing moved. A record whose step
// succeeded describes its file under the new path afterwards (the copy, after a copy).
class TRenameRun {
public:
    struct TCallbacks {
        // Before each step: a window handles its pending events.
        std::function<void()> HandleEvents;
        // Then asked whether the run was cancelled; true stops it before this step.
        std::function<bool()> Cancelled;
        // For each rename or copy of a batch (a group's members included), before the batch's
        // first operation, with what it is about to do (Result unknown yet). False stops the
        // run before the batch begins (a journal that cannot be written).
        std::function<bool(const TRunJournalEntry &intent)> Announce;
        // Right after the run made a date folder for a batch, with its entry. False stops the
        // run before the batch begins.
        std::function<bool(const TRunJournalEntry &entry)> FolderMade;
        // Right after the operation, with its entry (Result filled) or its failure; also for an
        // announced operation the run stopped before (a failure without errno). False stops
        // the run after this step.
        std::function<bool(const TRunJournalEntry &entry, const TFailure &failure)> Completed;
        // Right after the run took back an operation of a group that could not move as a
        // whole, with the entry Completed had recorded; False stops the run after this step.
        std::function<bool(const TRunJournalEntry &entry)> RolledBack;
        // After every step, also one left alone: its outcome, and the position (1 to N) of
        // the total. On success the step's record already has its new Dir and BaseName.
        std::function<void(const TPlanStep &step, const TStepResult &result, int position, int total)> StepDone;
        // After a batch's announcements, and at the end: what was told so far must be durable
        // before the run goes on. False before a batch stops the run.
        std::function<bool()> Flush;
    };

    TRenameRun(TFileOps &fileOps, TCallbacks callbacks);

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
    };

    // Makes the date folders and announces the operations of a batch's steps, then flushes.
    // False when the journal asked to stop.
    bool AnnounceBatch(const TPlanStep *steps, std::size_t count, TRunResult &result,
                       std::vector<TPreparedStep> &prepared);
    // The intent of one rename or copy, its paths resolved.
    TRunJournalEntry Intent(const std::string &source, const std::string &target, const TFileIdentity &expected,
                            const TFileInfo &record, bool copy);
    // Records the announced operations not begun yet, of one step or of steps [from, to), as
    // never begun.
    void Withdraw(TPreparedStep &ready);
    void Withdraw(std::vector<TPreparedStep>::iterator from, std::vector<TPreparedStep>::iterator to);
    // Performs one step and reports it; true when the journal asked to stop.
    bool PerformStep(const TPlanStep &step, TPreparedStep &ready, int position, TRunResult &result);
    // Makes the step's missing date folders, one level at a time, each told to FolderMade and
    // added to the result's journal. A failure fails the step; stop says FolderMade asked to
    // stop.
    TFailure MakeFolders(const TPlanStep &step, TRunResult &result, bool &stop);
    // Renames or copies the step's file and then its companions, each recorded.
    // When a companion cannot follow (its new name taken, its operation failed), the files
    // already moved go back, latest first, and the step fails with the companion's reason.
    // On success the record and its companions describe the files under their new names.
    TFailure MoveGroup(const TPlanStep &step, TPreparedStep &ready, TRunResult &result, TStepResult &stepResult,
                       bool &stop);
    // Performs and records one announced operation; on success entry is complete and in the
    // result's journal. stop: a callback asked to stop.
    TFailure MoveFile(TRunJournalEntry &entry, const TFileIdentity &expected, TRunResult &result,
                      TStepResult &stepResult, bool &stop);
    // Takes one operation of a group back; true when the file is where it was.
    bool TakeBack(const TRunJournalEntry &entry, TRunResult &result, bool &stop);

    TFileOps &FileOps;
    TCallbacks Callbacks;
    TFolderResolver Resolver;
    // Folders made or found to be real folders during this run: the next photos into them
    // need no system call.
    std::unordered_set<std::string> ReadyFolders;
};
