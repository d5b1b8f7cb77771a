// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameRun.h"

#include "base/LastByte.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <set>
#include <cerrno>
#include <system_error>
#include <thread>

TRenameRun::TRenameRun(TFileOps &fileOps, TCallbacks callbacks) : FileOps(fileOps), Callbacks(std::move(callbacks))
{
}

namespace {

// The folder of path, up to its last "/", as a view into path for a look-up that keeps no copy.
std::string_view FolderPart(std::string_view path)
{
    return path.substr(0, LastByte(path, '/') + 1);
}

std::string FolderOf(const std::string &path)
{
    return std::string(FolderPart(path));
}

} // namespace

TFailure TRenameRun::MakeFolders(const TPlanStep &step, TRunResult &result, bool &stop)
{
    const std::string &wanted = step.NewFolders;
    const std::string targetFolder = FolderOf(step.Target);
    const std::string base = targetFolder.substr(0, targetFolder.size() - wanted.size());
    for (std::size_t slash = wanted.find('/'); slash != std::string::npos; slash = wanted.find('/', slash + 1)) {
        // Resolved, as the operations' paths are: the folders are opened following no link.
        const std::string folder = Resolver.Resolve(base + wanted.substr(0, slash));
        if (ReadyFolders.count(folder) != 0)
            continue;
        TRunJournalEntry entry;
        entry.Operation = TRunOperation::roMakeFolder;
        entry.OldPath = entry.NewPath = folder;
        TFileIdentity there;
        if (FileOps.Identify(folder, there) == ENOENT && Callbacks.FolderIntent && !Callbacks.FolderIntent(entry)) {
            stop = true;
            return {};
        }
        bool made = false;
        TFileIdentity identity;
        if (const int error = FileOps.MakeFolder(folder, made, identity))
            return error == ENOTDIR ? TFailure{TFailReason::frFolderBlocked, error} : TFailure::FromErrno(error);
        ReadyFolders.insert(folder);
        if (!made)
            continue;
        entry.Result = identity;
        result.Journal.push_back(entry);
        if (Callbacks.FolderMade)
            Callbacks.FolderMade(entry);
    }
    return {};
}

namespace {

// The journal is written and made durable a batch of steps at a time: once after the batch's
// date folders and intents, before its first operation, with the outcomes of the batch before
// in the same write, instead of a write per line and a sync per file; and once at the end.
constexpr std::size_t kJournalBatch = 1024;

bool NeedsOperation(const TPlanStep &step)
{
    return step.Operation == TPlanOperation::poRename || step.Operation == TPlanOperation::poCopy;
}

} // namespace

bool TRenameRun::AnnounceBatch(const TPlanStep *steps, std::size_t count, TRunResult &result,
                               std::vector<TPreparedStep> &prepared)
{
    // Each step's entries keep their room, texts included, from the batch before: no memory
    // per photo. A step that needs no operation has none.
    prepared.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        TPreparedStep &ready = prepared[i];
        if (!NeedsOperation(steps[i]))
            ready.Entries.clear();
        ready.FolderFailure = {};
        ready.Begun = 0;
        ready.Ahead = nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TPlanStep &step = steps[i];
        if (!NeedsOperation(step))
            continue;
        TPreparedStep &ready = prepared[i];
        bool stop = false;
        // The folders come first, so that undo, going backwards, takes the photo out of them
        // before it removes them.
        if (!step.NewFolders.empty() && (ready.FolderFailure = MakeFolders(step, result, stop)).Failed()) {
            ready.Entries.clear();
            continue;
        }
        // Nothing of this batch begins then, and its prepared steps are not read.
        if (stop)
            return false;
        const TFileInfo &record = *step.Record;
        const bool copy = step.Operation == TPlanOperation::poCopy;
        // The record's operation first, then its companions', in the order MoveGroup performs them.
        ready.Entries.resize(step.Members.size() + 1);
        Intent(ready.Entries[0], step.Source, step.Target, record.Identity, record, copy);
        ready.Entries[0].Head = record.HeadHash;
        for (std::size_t m = 0; m < step.Members.size(); ++m) {
            const TPlanMember &member = step.Members[m];
            TRunJournalEntry &entry = ready.Entries[m + 1];
            Intent(entry, member.Source, member.Target, member.Member->Identity, record, copy);
            if (member.Member->Record)
                entry.Head = member.Member->Record->HeadHash;
        }
        if (Callbacks.Announce)
            for (const TRunJournalEntry &entry : ready.Entries)
                Callbacks.Announce(entry);
    }
    return !Callbacks.Flush || Callbacks.Flush();
}

void TRenameRun::Intent(TRunJournalEntry &entry, const std::string &source, const std::string &target,
                        const TFileIdentity &expected, const TFileInfo &record, bool copy)
{
    // Everything but the path texts starts afresh.
    std::string oldPath = std::move(entry.OldPath);
    std::string newPath = std::move(entry.NewPath);
    entry = {};
    entry.Operation = copy ? TRunOperation::roCopy : TRunOperation::roRename;
    // The operation and its journal use the same paths, resolved by the file system.
    Resolver.Resolve(source, oldPath);
    Resolver.Resolve(target, newPath);
    entry.OldPath = std::move(oldPath);
    entry.NewPath = std::move(newPath);
    entry.Source = expected;
    entry.PreviousStatus = record.Status;
    entry.PreviousFailure = record.Failure;
}

void TRenameRun::Withdraw(TPreparedStep &ready)
{
    // Announced, never begun: the journal says that nothing moved.
    for (; ready.Begun < ready.Entries.size(); ++ready.Begun)
        if (Callbacks.Completed)
            Callbacks.Completed(ready.Entries[ready.Begun], TFailure::Of(TFailReason::frSystemError));
}

void TRenameRun::Withdraw(std::vector<TPreparedStep>::iterator from, std::vector<TPreparedStep>::iterator to)
{
    for (; from != to; ++from)
        Withdraw(*from);
}

void TRenameRun::RemoveEmptyFolders(TRunResult &result)
{
    std::vector<bool> removed(result.Journal.size(), false);
    bool any = false;
    for (std::size_t i = result.Journal.size(); i-- > 0;) {
        const TRunJournalEntry &entry = result.Journal[i];
        if (!entry.IsFolder() || FileOps.RemoveFolderIfSame(entry.NewPath, entry.Result) != 0)
            continue;
        if (Callbacks.FolderRemoved)
            Callbacks.FolderRemoved(entry);
        removed[i] = any = true;
    }
    if (!any)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < result.Journal.size(); ++i)
        if (!removed[i])
            result.Journal[kept++] = std::move(result.Journal[i]);
    result.Journal.resize(kept);
}

TRunResult TRenameRun::Execute(std::size_t total, const TStepsOf &stepsOf)
{
    // Every folder of the run is opened once and the operations act relative to it.
    const TFileOps::TKeepFolders keep(FileOps);
    std::optional<TFileOps::TKeepFolders> keepSecond;
    if (SecondOps)
        keepSecond.emplace(*SecondOps);
    TRunResult result;
    result.Total = static_cast<int>(total);
    // One operation per step in the usual case: no growing copies of the journal on the way.
    if (KeepJournal)
        result.Journal.reserve(total);
    int position = 0;
    std::vector<TPreparedStep> prepared;
    for (std::size_t first = 0; first < total && !result.Cancelled; first += kJournalBatch) {
        const std::size_t count = std::min(total - first, kJournalBatch);
        const TPlanStep *steps = stepsOf(first, first + count);
        if (!AnnounceBatch(steps, count, result, prepared)) {
            // The journal cannot be written, or made durable: nothing of this batch begins.
            result.Cancelled = true;
            break;
        }
        TAhead ahead;
        const bool goAhead =
            SecondOps && !Callbacks.HandleEvents && !Callbacks.Cancelled && PlanAhead(steps, prepared, ahead);
        std::thread second;
        if (goAhead) {
            try {
                second = std::thread([&] {
                    while (RenameNextUnit(ahead, *SecondOps, steps, prepared)) {
                    }
                });
            } catch (const std::system_error &) {
                // No thread to be had: this one renames every unit as it comes to it.
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (Callbacks.HandleEvents)
                Callbacks.HandleEvents();
            if (Callbacks.Cancelled && Callbacks.Cancelled()) {
                result.Cancelled = true;
                Withdraw(prepared.begin() + std::ptrdiff_t(i), prepared.end());
                break;
            }
            ++position;
            TPreparedStep &ready = prepared[i];
            if (goAhead && ahead.Planned[i]) {
                AwaitAhead(ahead, i, steps, prepared);
                ready.Ahead = &ahead.Results[i];
            }
            PerformStep(steps[i], ready, position, result);
        }
        if (second.joinable())
            second.join();
    }
    RemoveEmptyFolders(result);
    // The outcomes of each batch became durable with the next batch's intents; the last ones
    // now. A failure here stopped nothing: the journal's failure is reported by its writer.
    if (Callbacks.Flush)
        Callbacks.Flush();
    return result;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> TRenameRun::FolderFile(std::string_view path)
{
    // The steps of a folder come one after another: the last answer is asked again most often.
    if (LastFolder && path == LastFolder->first)
        return LastFolder->second;
    auto known = FolderFiles.find(path);
    if (known == FolderFiles.end()) {
        known = FolderFiles.emplace(std::string(path), std::nullopt).first;
        TFileIdentity identity;
        if (FileOps.Identify(known->first, identity) == 0)
            known->second = std::make_pair(identity.Device, identity.Inode);
    }
    LastFolder = &*known;
    return known->second;
}

bool TRenameRun::PlanAhead(const TPlanStep *steps, const std::vector<TPreparedStep> &prepared, TAhead &ahead)
{
    // Folders are told apart by their file, not their text: one folder may be reached
    // through two paths (a bind mount), and its renames must stay on one thread in order.
    using TFolder = std::pair<std::uint64_t, std::uint64_t>;
    const std::size_t count = prepared.size();
    std::vector<std::optional<TFolder>> plainIn(count);
    std::set<TFolder> touched; // by an operation that is not a plain rename
    for (std::size_t k = 0; k < count; ++k) {
        const TPlanStep &step = steps[k];
        const TPreparedStep &ready = prepared[k];
        if (!NeedsOperation(step) || ready.FolderFailure.Failed() || ready.Entries.empty())
            continue;
        const TRunJournalEntry &entry = ready.Entries.front();
        const std::string_view folder = FolderPart(entry.OldPath);
        if (step.Operation == TPlanOperation::poRename && ready.Entries.size() == 1
            && folder == FolderPart(entry.NewPath) && (plainIn[k] = FolderFile(folder)))
            continue;
        for (const TRunJournalEntry &other : ready.Entries)
            for (const std::string *path : {&other.OldPath, &other.NewPath})
                if (const std::optional<TFolder> file = FolderFile(FolderPart(*path)))
                    touched.insert(*file);
    }
    std::map<TFolder, std::size_t> unitOf;
    ahead.Planned.assign(count, false);
    for (std::size_t k = 0; k < count; ++k) {
        if (!plainIn[k] || touched.count(*plainIn[k]) != 0)
            continue;
        const auto [unit, added] = unitOf.try_emplace(*plainIn[k], ahead.Units.size());
        if (added)
            ahead.Units.emplace_back();
        ahead.Units[unit->second].push_back(k);
        ahead.Planned[k] = true;
    }
    if (ahead.Units.size() < 2)
        return false;
    ahead.Results.assign(count, {});
    ahead.States = std::make_unique<std::atomic<std::uint8_t>[]>(count);
    return true;
}

bool TRenameRun::RenameNextUnit(TAhead &ahead, TFileOps &ops, const TPlanStep *steps,
                                const std::vector<TPreparedStep> &prepared)
{
    const std::size_t unit = ahead.NextUnit.fetch_add(1);
    if (unit >= ahead.Units.size())
        return false;
    for (const std::size_t k : ahead.Units[unit]) {
        // The same call the bookkeeping would make, with the same identity check.
        const TFileIdentity &expected = steps[k].Record->Identity;
        const TRunJournalEntry &entry = prepared[k].Entries.front();
        ahead.Results[k] = ops.RenameNoReplace(entry.OldPath, entry.NewPath, expected.Known() ? &expected : nullptr);
        ahead.States[k].store(1, std::memory_order_release);
        ahead.States[k].notify_one();
    }
    return true;
}

void TRenameRun::AwaitAhead(TAhead &ahead, std::size_t index, const TPlanStep *steps,
                            const std::vector<TPreparedStep> &prepared)
{
    // Its unit is taken by the other thread, or comes before long: this thread renames units
    // too rather than wait while any is left.
    while (ahead.States[index].load(std::memory_order_acquire) == 0)
        if (!RenameNextUnit(ahead, FileOps, steps, prepared))
            ahead.States[index].wait(0, std::memory_order_acquire);
}

void TRenameRun::PerformStep(const TPlanStep &step, TPreparedStep &ready, int position, TRunResult &result)
{
    TFileInfo &record = *step.Record;
    TStepResult stepResult;
    TFailure &failure = stepResult.Failure;

    if (step.Operation == TPlanOperation::poLeaveAlone || step.Operation == TPlanOperation::poAlreadyThere
        || step.Operation == TPlanOperation::poSkipLink) {
        record.Status = TFileStatus::fsDone;
        if (step.Operation == TPlanOperation::poAlreadyThere)
            stepResult.Outcome = TStepOutcome::soAlreadyThere;
        else if (step.Operation == TPlanOperation::poSkipLink)
            stepResult.Outcome = TStepOutcome::soLinkSkipped;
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
        failure = MoveGroup(step, ready, result, stepResult);
        if (failure.Failed()) {
            record.Status = TFileStatus::fsFailed;
            record.Failure = failure;
            stepResult.Outcome = TStepOutcome::soFailed;
            ++result.Failed;
        } else {
            ++result.Succeeded;
        }
    }
    if (Callbacks.StepDone)
        Callbacks.StepDone(step, stepResult, position, result.Total);
}

TFailure TRenameRun::MoveFile(TRunJournalEntry &entry, const TFileIdentity &expected, const TFileOpResult *ahead,
                              TRunResult &result, TStepResult &stepResult)
{
    const bool copy = entry.Operation == TRunOperation::roCopy;
    // A copy killed before it could name its file may have left its temporary file behind
    // (where the file system has no unnamed ones): the first copy into a folder clears them.
    if (copy && SweptFolders.insert(FolderOf(entry.NewPath)).second)
        FileOps.RemoveLeftoverCopies(FolderOf(entry.NewPath));
    const TFileIdentity *check = expected.Known() ? &expected : nullptr;
    const TFileOpResult done = ahead  ? *ahead
                               : copy ? FileOps.CopyNoReplace(entry.OldPath, entry.NewPath, check)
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
        if (KeepJournal)
            result.Journal.push_back(entry);
    } else {
        failure = done.Error == TFileOpResult::Changed ? TFailure::Of(TFailReason::frChangedSinceAnalysis)
                                                       : TFailure::FromErrno(done.Error);
    }
    if (Callbacks.Completed)
        Callbacks.Completed(entry, failure);
    return failure;
}

bool TRenameRun::TakeBack(const TRunJournalEntry &entry, TRunResult &result)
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
    if (Callbacks.RolledBack)
        Callbacks.RolledBack(entry);
    return true;
}

TFailure TRenameRun::MoveGroup(const TPlanStep &step, TPreparedStep &ready, TRunResult &result, TStepResult &stepResult)
{
    TFileInfo &record = *step.Record;
    const bool copy = step.Operation == TPlanOperation::poCopy;
    // A companion's new name taken already fails the group before anything moves; a name
    // taken while the group moves is caught by the operation and rolled back below.
    for (const TPlanMember &member : step.Members) {
        TFileIdentity there;
        if (FileOps.Identify(member.Target, there) == 0) {
            Withdraw(ready);
            return TFailure::Of(TFailReason::frCompanionTaken);
        }
    }
    // The operations go in the order of the entries, the record's first, each member's at its
    // index + 1, and stop at the first that fails: the first `done` entries are the ones done.
    // The record's file moves first: when it cannot, nothing of the group has moved.
    std::size_t done = 0;
    TFailure failure;
    while (ready.Begun < ready.Entries.size()) {
        const std::size_t at = ready.Begun++;
        const TFileIdentity &expected = at == 0 ? record.Identity : step.Members[at - 1].Member->Identity;
        failure = MoveFile(ready.Entries[at], expected, at == 0 ? ready.Ahead : nullptr, result, stepResult);
        if (failure.Failed()) {
            if (at > 0)
                failure = failure.Reason == TFailReason::frTargetExists
                              ? TFailure::Of(TFailReason::frCompanionTaken)
                              : TFailure{TFailReason::frCompanionFailed, failure.Error};
            break;
        }
        ++done;
    }
    Withdraw(ready);
    if (done == 0)
        return failure;
    const bool whole = done == step.Members.size() + 1;
    const std::string newDir = FolderOf(step.Target);
    // Each member, and the record last, under its new name or, when the group goes back and
    // the file cannot, left where it is now.
    for (std::size_t i = done; i-- > 0;) {
        const TRunJournalEntry &entry = ready.Entries[i];
        if (!whole && TakeBack(entry, result))
            continue;
        const std::string &newPath = entry.NewPath;
        if (i == 0) {
            record.Dir = newDir;
            record.BaseName = record.NewBaseName;
            // A renamed file is still the file analysed, now under its new name; a copy is a
            // file of its own.
            record.Identity = entry.Result;
            continue;
        }
        TCompanion &member = *step.Members[i - 1].Member;
        member.Name = newPath.substr(newPath.rfind('/') + 1);
        member.Identity = entry.Result;
        if (member.Record) {
            member.Record->Dir = newDir;
            member.Record->BaseName = record.NewBaseName;
            member.Record->Identity = entry.Result;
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
