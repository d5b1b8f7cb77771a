// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TUndoRun.h"

#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>

namespace {

TFailure FailureOf(int error, TFailReason changed)
{
    return error == TFileOpResult::Changed ? TFailure::Of(changed) : TFailure::FromErrno(error);
}

} // namespace

TUndoRun::TUndoRun(std::vector<TRunJournalEntry> journal, TFileOps &fileOps, TCallbacks callbacks)
    : Journal(std::move(journal)), FileOps(fileOps), Callbacks(std::move(callbacks))
{
}

bool TUndoRun::SourceStillThere(const TRunJournalEntry &entry)
{
    TFileIdentity source;
    if (FileOps.Identify(entry.OldPath, source) != 0)
        return false;
    return source.Size == entry.Source.Size && source.MTimeNs == entry.Source.MTimeNs;
}

TFailure TUndoRun::UndoRename(const TRunJournalEntry &entry)
{
    const TFileOpResult back = FileOps.RenameNoReplace(entry.NewPath, entry.OldPath, &entry.Result);
    return back.Ok() ? TFailure{} : FailureOf(back.Error, TFailReason::frChangedSinceAnalysis);
}

TFailure TUndoRun::UndoCopy(const TRunJournalEntry &entry)
{
    if (!SourceStillThere(entry))
        return TFailure::Of(TFailReason::frSourceMissing);
    return FailureOf(FileOps.RemoveIfSame(entry.NewPath, entry.Result), TFailReason::frCopyChanged);
}

TFailure TUndoRun::UndoUncertain(const TRunJournalEntry &entry)
{
    // A copy killed before it was linked under its name may have left its temporary file
    // (where the file system has no unnamed ones): ours by its name and this journal entry.
    if (entry.Operation == TRunOperation::roCopy)
        FileOps.RemoveLeftoverCopies(entry.NewPath.substr(0, entry.NewPath.rfind('/') + 1));
    TFileIdentity atNew;
    if (const int error = FileOps.Identify(entry.NewPath, atNew))
        return error == ENOENT ? TFailure{} : TFailure::FromErrno(error); // nothing was made there
    TFileIdentity atOld;
    const bool oldThere = FileOps.Identify(entry.OldPath, atOld) == 0;

    if (entry.Operation == TRunOperation::roRename && atNew.SameFile(entry.Source)) {
        // Killed between link and unlink: the photo bears both names; drop the new one.
        if (oldThere && atOld.SameFile(atNew))
            return FailureOf(FileOps.RemoveIfSame(entry.NewPath, atNew), TFailReason::frChangedSinceAnalysis);
        const TFileOpResult back = FileOps.RenameNoReplace(entry.NewPath, entry.OldPath, &atNew);
        return back.Ok() ? TFailure{} : FailureOf(back.Error, TFailReason::frChangedSinceAnalysis);
    }
    // What remains to take back lies at the new name only while the photo is still whole under
    // its old one: an empty placeholder that claimed the name, or a finished copy.
    if (!oldThere || !atOld.SameFile(entry.Source))
        return entry.Operation == TRunOperation::roRename ? TFailure::Of(TFailReason::frChangedSinceAnalysis)
                                                          : TFailure::Of(TFailReason::frSourceMissing);
    const bool placeholder = atNew.Size == 0 && entry.Source.Size != 0;
    const bool copy = entry.Operation == TRunOperation::roCopy && atNew.Size == entry.Source.Size
                      && atNew.MTimeNs == entry.Source.MTimeNs;
    if (!placeholder && !copy)
        return {}; // another file took the name; the run made nothing there
    return FailureOf(FileOps.RemoveIfSame(entry.NewPath, atNew), TFailReason::frCopyChanged);
}

bool TUndoRun::RemoveFolder(const TRunJournalEntry &entry)
{
    const int error = FileOps.RemoveFolderIfSame(entry.NewPath, entry.Result);
    return error == 0 || error == ENOENT || error == TFileOpResult::Changed;
}

TUndoResult TUndoRun::Execute()
{
    TUndoResult result;
    result.Total = static_cast<int>(
        std::count_if(Journal.begin(), Journal.end(), [](const TRunJournalEntry &entry) { return !entry.IsFolder(); }));
    // Filled from the last entry back; reversed at the end into the run's order.
    std::vector<TRunJournalEntry> remaining;

    int position = 0;
    for (auto entry = Journal.rbegin(); entry != Journal.rend(); ++entry) {
        if (Callbacks.HandleEvents)
            Callbacks.HandleEvents();
        if (Callbacks.Cancelled && Callbacks.Cancelled()) {
            result.Cancelled = true;
            remaining.insert(remaining.end(), entry, Journal.rend());
            break;
        }
        if (entry->IsFolder()) {
            if (!RemoveFolder(*entry))
                remaining.push_back(*entry);
            else if (Callbacks.FolderRemoved)
                Callbacks.FolderRemoved(*entry);
            continue;
        }

        const TFailure failure = entry->Uncertain                              ? UndoUncertain(*entry)
                                 : entry->Operation == TRunOperation::roRename ? UndoRename(*entry)
                                                                               : UndoCopy(*entry);
        if (failure.Failed()) {
            ++result.Failed;
            remaining.push_back(*entry);
        } else {
            ++result.Succeeded;
        }
        ++position;
        if (Callbacks.EntryUndone)
            Callbacks.EntryUndone(*entry, failure, position, result.Total);
    }
    result.Remaining.assign(remaining.rbegin(), remaining.rend());
    return result;
}
