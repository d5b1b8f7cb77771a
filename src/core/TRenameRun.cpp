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

TRunResult TRenameRun::Execute(const TRunPlan &plan)
{
    TRunResult result;
    result.Total = static_cast<int>(plan.size());
    int position = 0;
    for (const TPlanStep &step : plan) {
        if (Callbacks.HandleEvents)
            Callbacks.HandleEvents();
        if (Callbacks.Cancelled && Callbacks.Cancelled()) {
            result.Cancelled = true;
            break;
        }
        ++position;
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
        } else if (!step.NewFolders.empty() && (failure = MakeFolders(step, result, stop)).Failed()) {
            // The photo stays where it is; the others go on.
            record.Status = TFileStatus::fsFailed;
            record.Failure = failure;
            stepResult.Outcome = TStepOutcome::soFailed;
            ++result.Failed;
        } else if (stop) {
            result.Cancelled = true;
            break;
        } else {
            const bool copy = step.Operation == TPlanOperation::poCopy;
            TRunJournalEntry entry;
            entry.Operation = copy ? TRunOperation::roCopy : TRunOperation::roRename;
            // The operation and its journal use the same paths, resolved by the file system.
            entry.OldPath = Resolver.Resolve(step.Source);
            entry.NewPath = Resolver.Resolve(step.Target);
            entry.Source = record.Identity;
            entry.PreviousStatus = record.Status;
            entry.PreviousFailure = record.Failure;
            if (Callbacks.Announce && !Callbacks.Announce(entry)) {
                result.Cancelled = true;
                break;
            }
            const TFileIdentity *expected = record.Identity.Known() ? &record.Identity : nullptr;
            const TFileOpResult done = copy ? FileOps.CopyNoReplace(entry.OldPath, entry.NewPath, expected)
                                            : FileOps.RenameNoReplace(entry.OldPath, entry.NewPath, expected);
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
        if (stop) {
            result.Cancelled = true;
            break;
        }
    }
    return result;
}
