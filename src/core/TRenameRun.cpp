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

TFailure TRenameRun::MoveFile(const std::string &source, const std::string &target, const TFileIdentity &expected,
                              const TFileInfo &record, bool copy, TRunJournalEntry &entry, TRunResult &result,
                              TStepResult &stepResult, bool &stop, bool &moved)
{
    moved = false;
    entry = {};
    entry.Operation = copy ? TRunOperation::roCopy : TRunOperation::roRename;
    // The operation and its journal use the same paths, resolved by the file system.
    entry.OldPath = Resolver.Resolve(source);
    entry.NewPath = Resolver.Resolve(target);
    entry.Source = expected;
    entry.PreviousStatus = record.Status;
    entry.PreviousFailure = record.Failure;
    if (Callbacks.Announce && !Callbacks.Announce(entry)) {
        stop = true;
        return {};
    }
    const TFileIdentity *check = expected.Known() ? &expected : nullptr;
    const TFileOpResult done = copy ? FileOps.CopyNoReplace(entry.OldPath, entry.NewPath, check)
                                    : FileOps.RenameNoReplace(entry.OldPath, entry.NewPath, check);
    if (done.Way == TNoReplaceWay::Placeholder) {
        stepResult.Placeholder = true;
        const std::string folder = FolderOf(entry.NewPath);
        if (std::find(result.PlaceholderFolders.begin(), result.PlaceholderFolders.end(), folder)
            == result.PlaceholderFolders.end())
            result.PlaceholderFolders.push_back(folder);
    }
    TFailure failure;
    if (done.Ok()) {
        // A rename that did not read the file back leaves the file it analysed.
        entry.Result = done.Identity.Known() ? done.Identity : expected;
        result.Journal.push_back(entry);
        moved = true;
    } else {
        failure = done.Error == TFileOpResult::Changed ? TFailure::Of(TFailReason::frChangedSinceAnalysis)
                                                       : TFailure::FromErrno(done.Error);
    }
    if (Callbacks.Completed && !Callbacks.Completed(entry, failure))
        stop = true;
    return failure;
}

bool TRenameRun::TakeBack(const TRunJournalEntry &entry, TRunResult &result, bool &stop)
{
    const int error = entry.Operation == TRunOperation::roCopy
                          ? FileOps.RemoveIfSame(entry.NewPath, entry.Result)
                          : FileOps.RenameNoReplace(entry.NewPath, entry.OldPath, &entry.Result).Error;
    if (error != 0)
        return false; // it stays in the journal: an undo tries again
    const auto taken = std::find_if(result.Journal.rbegin(), result.Journal.rend(), [&entry](const auto &done) {
        return done.OldPath == entry.OldPath && done.NewPath == entry.NewPath;
    });
    if (taken != result.Journal.rend())
        result.Journal.erase(std::next(taken).base());
    if (Callbacks.RolledBack && !Callbacks.RolledBack(entry))
        stop = true;
    return true;
}

TFailure TRenameRun::MoveGroup(const TPlanStep &step, TRunResult &result, TStepResult &stepResult, bool &stop)
{
    TFileInfo &record = *step.Record;
    const bool copy = step.Operation == TPlanOperation::poCopy;
    // A companion's new name taken already fails the group before anything moves; a name
    // taken while the group moves is caught by the operation and rolled back below.
    for (const TPlanMember &member : step.Members) {
        TFileIdentity there;
        if (FileOps.Identify(member.Target, there) == 0)
            return TFailure::Of(TFailReason::frCompanionTaken);
    }
    // The operations done, the record's first; each member's entry at its index + 1.
    std::vector<TRunJournalEntry> done;
    done.reserve(step.Members.size() + 1);
    TRunJournalEntry entry;
    bool moved = false;
    TFailure failure =
        MoveFile(step.Source, step.Target, record.Identity, record, copy, entry, result, stepResult, stop, moved);
    if (!moved)
        return failure;
    done.push_back(entry);
    for (const TPlanMember &member : step.Members) {
        if (stop) {
            // The journal cannot take the rest: the group goes back, the run stops.
            failure = TFailure::Of(TFailReason::frCompanionFailed);
            break;
        }
        failure = MoveFile(member.Source, member.Target, member.Member->Identity, record, copy, entry, result,
                           stepResult, stop, moved);
        if (!moved) {
            failure = failure.Reason == TFailReason::frTargetExists
                          ? TFailure::Of(TFailReason::frCompanionTaken)
                          : TFailure{TFailReason::frCompanionFailed, failure.Error};
            break;
        }
        done.push_back(entry);
    }
    const bool whole = done.size() == step.Members.size() + 1;
    const std::string newDir = FolderOf(step.Target);
    // Each member, and the record last, under its new name or, when the group goes back and
    // the file cannot, left where it is now.
    for (std::size_t i = done.size(); i-- > 0;) {
        if (!whole && TakeBack(done[i], result, stop))
            continue;
        const std::string &newPath = done[i].NewPath;
        if (i == 0) {
            record.Dir = newDir;
            record.BaseName = record.NewBaseName;
            // A renamed file is still the file analysed, now under its new name; a copy is a
            // file of its own.
            record.Identity = done[i].Result;
            continue;
        }
        TCompanion &member = *step.Members[i - 1].Member;
        member.Name = newPath.substr(newPath.rfind('/') + 1);
        member.Identity = done[i].Result;
        if (member.Record) {
            member.Record->Dir = newDir;
            member.Record->BaseName = record.NewBaseName;
            member.Record->Identity = done[i].Result;
        }
    }
    if (!whole)
        return failure;
    record.Status = TFileStatus::fsDone;
    record.Failure = {};
    for (const TPlanMember &member : step.Members)
        if (member.Member->Record)
            member.Member->Record->Status = TFileStatus::fsDone;
    stepResult.Outcome = copy ? TStepOutcome::soCopied : TStepOutcome::soRenamed;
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
            failure = MoveGroup(step, result, stepResult, stop);
            if (failure.Failed()) {
                record.Status = TFileStatus::fsFailed;
                record.Failure = failure;
                stepResult.Outcome = TStepOutcome::soFailed;
                ++result.Failed;
            } else if (stepResult.Outcome == TStepOutcome::soLeftAlone) {
                // Stopped before anything moved (a journal that cannot be written).
                result.Cancelled = true;
                break;
            } else {
                ++result.Succeeded;
            }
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
