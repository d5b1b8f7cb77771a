// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameRun.h"

#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>

TRenameRun::TRenameRun(TFileOps &fileOps, TCallbacks callbacks) : FileOps(fileOps), Callbacks(std::move(callbacks))
{
}

namespace {

std::string FolderOf(const std::string &path)
{
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

TFailure TRenameRun::MakeFolders(const TPlanStep &step, TRunResult &result, bool &stop)
{
    const std::string &wanted = step.NewFolders;
    const std::string base = step.TargetFolder.substr(0, step.TargetFolder.size() - wanted.size());
    for (std::size_t slash = wanted.find('/'); slash != std::string::npos; slash = wanted.find('/', slash + 1)) {
        const std::string folder = base + wanted.substr(0, slash);
        if (ReadyFolders.count(folder) != 0)
            continue;
        bool made = false;
        TFileIdentity identity;
        if (const int error = FileOps.MakeFolder(folder, made, identity))
            return error == ENOTDIR ? TFailure{TFailReason::frFolderBlocked, error} : TFailure::FromErrno(error);
        ReadyFolders.insert(folder);
        if (!made)
            continue;
        TRunJournalEntry entry;
        entry.Operation = TRunOperation::roMakeFolder;
        entry.OldPath = entry.NewPath = Resolver.Resolve(folder);
        entry.Result = identity;
        result.Journal.push_back(entry);
        if (Callbacks.FolderMade && !Callbacks.FolderMade(entry)) {
            stop = true;
            return {};
        }
    }
    return {};
}

namespace {

// The journal is made durable a batch of steps at a time: once after the batch's intents,
// before its first operation (which also covers the outcomes of the batch before), instead of
// twice per file; and once at the end.
constexpr std::size_t kJournalBatch = 1024;

bool NeedsOperation(const TPlanStep &step)
{
    return step.Operation != TPlanOperation::poLeaveAlone && step.Operation != TPlanOperation::poRefuse;
}

} // namespace

bool TRenameRun::AnnounceBatch(const TRunPlan &plan, std::size_t first, std::size_t last, TRunResult &result,
                               std::vector<TPreparedStep> &prepared)
{
    prepared.assign(last - first, {});
    for (std::size_t i = first; i < last; ++i) {
        const TPlanStep &step = plan[i];
        if (!NeedsOperation(step))
            continue;
        TPreparedStep &ready = prepared[i - first];
        bool stop = false;
        // The folders come first, so that undo, going backwards, takes the photo out of them
        // before it removes them.
        if (!step.NewFolders.empty() && (ready.FolderFailure = MakeFolders(step, result, stop)).Failed())
            continue;
        if (stop)
            return false;
        const TFileInfo &record = *step.Record;
        TRunJournalEntry &entry = ready.Entry;
        entry.Operation = step.Operation == TPlanOperation::poCopy ? TRunOperation::roCopy : TRunOperation::roRename;
        // The operation and its journal use the same paths, resolved by the file system.
        entry.OldPath = Resolver.Resolve(step.Source);
        entry.NewPath = Resolver.Resolve(step.Target);
        entry.Source = record.Identity;
        entry.PreviousStatus = record.Status;
        entry.PreviousFailure = record.Failure;
        if (Callbacks.Announce && !Callbacks.Announce(entry))
            return false;
        ready.Announced = true;
    }
    return !Callbacks.Flush || Callbacks.Flush();
}

void TRenameRun::Withdraw(std::vector<TPreparedStep>::iterator from, std::vector<TPreparedStep>::iterator to)
{
    // Announced, never begun: the journal says that nothing moved.
    for (; from != to; ++from)
        if (from->Announced && Callbacks.Completed)
            Callbacks.Completed(from->Entry, TFailure::Of(TFailReason::frSystemError));
}

TRunResult TRenameRun::Execute(const TRunPlan &plan)
{
    TRunResult result;
    result.Total = static_cast<int>(plan.size());
    int position = 0;
    std::vector<TPreparedStep> prepared;
    bool stop = false;
    for (std::size_t first = 0; first < plan.size() && !stop; first += kJournalBatch) {
        const std::size_t last = std::min(plan.size(), first + kJournalBatch);
        if (!AnnounceBatch(plan, first, last, result, prepared)) {
            // The journal cannot be written, or made durable: nothing of this batch begins.
            result.Cancelled = true;
            break;
        }
        for (std::size_t i = first; i < last && !stop; ++i) {
            if (Callbacks.HandleEvents)
                Callbacks.HandleEvents();
            if (Callbacks.Cancelled && Callbacks.Cancelled()) {
                result.Cancelled = true;
                Withdraw(prepared.begin() + std::ptrdiff_t(i - first), prepared.end());
                stop = true;
                break;
            }
            ++position;
            stop = PerformStep(plan[i], prepared[i - first], position, result);
            if (stop) {
                result.Cancelled = true;
                Withdraw(prepared.begin() + std::ptrdiff_t(i - first + 1), prepared.end());
            }
        }
    }
    // The outcomes of each batch became durable with the next batch's intents; the last ones
    // now. A failure here stopped nothing: the journal's failure is reported by its writer.
    if (Callbacks.Flush)
        Callbacks.Flush();
    return result;
}

bool TRenameRun::PerformStep(const TPlanStep &step, TPreparedStep &ready, int position, TRunResult &result)
{
    TFileInfo &record = *step.Record;
    TStepResult stepResult;
    TFailure &failure = stepResult.Failure;
    bool stop = false;

    if (step.Operation == TPlanOperation::poLeaveAlone) {
        record.Status = TFileStatus::fsDone;
        ++result.Ignored;
    } else if (step.Operation == TPlanOperation::poRefuse) {
        record.Status = TFileStatus::fsFailed;
        record.Failure = failure = step.Refusal;
        stepResult.Outcome = TStepOutcome::soFailed;
        ++result.Failed;
    } else if ((failure = ready.FolderFailure).Failed()) {
        // The photo stays where it is; the others go on.
        record.Status = TFileStatus::fsFailed;
        record.Failure = failure;
        stepResult.Outcome = TStepOutcome::soFailed;
        ++result.Failed;
    } else {
        const bool copy = step.Operation == TPlanOperation::poCopy;
        TRunJournalEntry &entry = ready.Entry;
        const TFileIdentity *expected = record.Identity.Known() ? &record.Identity : nullptr;
        const TFileOpResult done = copy ? FileOps.CopyNoReplace(entry.OldPath, entry.NewPath, expected)
                                        : FileOps.RenameNoReplace(entry.OldPath, entry.NewPath, expected);
        ready.Announced = false; // begun: it has an outcome now
        if (done.Way == TNoReplaceWay::Placeholder) {
            stepResult.Placeholder = true;
            const std::string folder = FolderOf(entry.NewPath);
            if (std::find(result.PlaceholderFolders.begin(), result.PlaceholderFolders.end(), folder)
                == result.PlaceholderFolders.end())
                result.PlaceholderFolders.push_back(folder);
        }
        if (done.Ok()) {
            // A rename that did not read the file back leaves the file it analysed.
            entry.Result = done.Identity.Known() ? done.Identity : record.Identity;
            record.Status = TFileStatus::fsDone;
            record.Dir = FolderOf(step.Target);
            record.BaseName = record.NewBaseName;
            record.Failure = {};
            // A renamed file is still the file analysed, now under its new name; a copy is
            // a file of its own.
            record.Identity = entry.Result;
            stepResult.Outcome = copy ? TStepOutcome::soCopied : TStepOutcome::soRenamed;
            result.Journal.push_back(entry);
            ++result.Succeeded;
        } else {
            failure = done.Error == TFileOpResult::Changed ? TFailure::Of(TFailReason::frChangedSinceAnalysis)
                                                           : TFailure::FromErrno(done.Error);
            record.Status = TFileStatus::fsFailed;
            record.Failure = failure;
            stepResult.Outcome = TStepOutcome::soFailed;
            ++result.Failed;
        }
        if (Callbacks.Completed && !Callbacks.Completed(entry, failure))
            stop = true;
    }
    if (Callbacks.StepDone)
        Callbacks.StepDone(step, stepResult, position, result.Total);
    return stop;
}
