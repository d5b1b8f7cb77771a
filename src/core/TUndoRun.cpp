// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TUndoRun.h"

#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// An entry undone gives its paths' memory back at once: freed a step at a time along the
// undo, not all together when the undo ends, where freeing 100,000 entries' paths at once
// stopped the window for tens of milliseconds.
void Release(TRunJournalEntry &entry)
{
    std::string().swap(entry.OldPath);
    std::string().swap(entry.NewPath);
}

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

void TUndoRun::CountReattached(bool reattached, const TFileIdentity &found)
{
    if (!reattached)
        return;
    ++Reattached;
    ReattachedDevices.insert(found.Device);
}

bool TUndoRun::RenamedBack(const TRunJournalEntry &entry)
{
    TFileIdentity found;
    bool reattached = false;
    return FileOps.Recognise(entry.OldPath, entry.Result, entry.Head, found, reattached) == 0;
}

TFailure TUndoRun::UndoRename(const TRunJournalEntry &entry)
{
    TFileIdentity found;
    bool reattached = false;
    const int error = FileOps.Recognise(entry.NewPath, entry.Result, entry.Head, found, reattached);
    if (error == ENOENT && RenamedBack(entry))
        return {};
    if (error != 0)
        return FailureOf(error, TFailReason::frChangedSinceAnalysis);
    const TFileOpResult back = FileOps.RenameNoReplace(entry.NewPath, entry.OldPath, &found);
    if (!back.Ok())
        return FailureOf(back.Error, TFailReason::frChangedSinceAnalysis);
    CountReattached(reattached, found);
    return {};
}

TFailure TUndoRun::UndoCopy(const TRunJournalEntry &entry)
{
    if (!SourceStillThere(entry))
        return TFailure::Of(TFailReason::frSourceMissing);
    TFileIdentity found;
    bool reattached = false;
    const int error = FileOps.Recognise(entry.NewPath, entry.Result, entry.Head, found, reattached);
    if (error == ENOENT)
        return {}; // gone already, its source stays
    if (error != 0)
        return FailureOf(error, TFailReason::frCopyChanged);
    if (const int removeError = FileOps.RemoveIfSame(entry.NewPath, found))
        return FailureOf(removeError, TFailReason::frCopyChanged);
    CountReattached(reattached, found);
    return {};
}

bool TUndoRun::HoldsSource(const std::string &path, const TRunJournalEntry &entry, TFileIdentity &found,
                           bool &reattached)
{
    // The same device and inode, whatever was written to it since; or on media re-attached
    // since, the same size, time and head.
    const int error = FileOps.Recognise(path, entry.Source, entry.Head, found, reattached);
    return error == 0 || (error == TFileOpResult::Changed && found.SameFile(entry.Source));
}

bool TUndoRun::HoldsCopy(const std::string &path, const TRunJournalEntry &entry)
{
    std::uint64_t head = entry.Head;
    if (head == 0) {
        // A journal from before heads were kept: the source's, read at its old path, where
        // the caller found it.
        TFileIdentity source;
        std::time_t modified = 0;
        const int fd = FileOps.OpenIdentified(entry.OldPath, source, modified);
        if (fd < 0)
            return false;
        head = TFileOps::HeadHash(fd);
        ::close(fd);
    }
    // A file of its own with the source's size, time and head, as the copy keeps them.
    TFileIdentity found;
    bool reattached = false;
    return FileOps.Recognise(path, entry.Source, head, found, reattached) == 0 && !found.SameFile(entry.Source);
}

TFailure TUndoRun::UndoUncertain(const TRunJournalEntry &entry)
{
    // Announced, its outcome never written (the run was killed before it wrote the lines that
    // waited): the operation may have happened or not, or have failed, or have been taken back
    // with its group. Where the photo is now tells which, never a guess: only a file that is
    // the photo, or a copy or placeholder of the run beside the photo still whole, is touched.
    // A copy killed before it was linked under its name may have left its temporary file
    // (where the file system has no unnamed ones): ours by its name and this journal entry.
    const bool copy = entry.Operation == TRunOperation::roCopy;
    if (copy)
        FileOps.RemoveLeftoverCopies(entry.NewPath.substr(0, entry.NewPath.rfind('/') + 1));
    TFileIdentity atNew;
    if (const int error = FileOps.Identify(entry.NewPath, atNew))
        return error == ENOENT ? TFailure{} : TFailure::FromErrno(error); // nothing was made there
    TFileIdentity atOld;
    bool oldReattached = false;
    const bool oldThere = HoldsSource(entry.OldPath, entry, atOld, oldReattached);

    bool newReattached = false;
    const bool photoAtNew = !copy && HoldsSource(entry.NewPath, entry, atNew, newReattached);
    if (photoAtNew && oldThere && atOld.SameFile(atNew)) {
        // Killed between link and unlink: the photo bears both names; drop the new one.
        return FailureOf(FileOps.RemoveIfSame(entry.NewPath, atNew), TFailReason::frChangedSinceAnalysis);
    }
    // Known by its content only while its old name holds no such file: two files alike by
    // their size, time and head are told apart by their numbers alone.
    if (photoAtNew && (!oldThere || !newReattached)) {
        const TFileOpResult back = FileOps.RenameNoReplace(entry.NewPath, entry.OldPath, &atNew);
        if (!back.Ok())
            return FailureOf(back.Error, TFailReason::frChangedSinceAnalysis);
        CountReattached(newReattached, atNew);
        return {};
    }
    // What remains to take back lies at the new name only while the photo is still whole under
    // its old one: an empty placeholder that claimed the name, or a finished copy.
    if (!oldThere)
        return copy ? TFailure::Of(TFailReason::frSourceMissing) : TFailure::Of(TFailReason::frChangedSinceAnalysis);
    const bool placeholder = atNew.Size == 0 && entry.Source.Size != 0;
    if (!placeholder && !(copy && HoldsCopy(entry.NewPath, entry)))
        return {}; // another file took the name; the run made nothing there
    if (const int error = FileOps.RemoveIfSame(entry.NewPath, atNew))
        return FailureOf(error, TFailReason::frCopyChanged);
    CountReattached(oldReattached, atOld);
    return {};
}

bool TUndoRun::RemoveFolder(const TRunJournalEntry &entry)
{
    // Announced, never recorded: whatever folder stands there now, as long as it is empty.
    TFileIdentity folder = entry.Result;
    if (entry.Uncertain) {
        if (const int error = FileOps.Identify(entry.NewPath, folder))
            return error == ENOENT;
    }
    int error = FileOps.RemoveFolderIfSame(entry.NewPath, folder);
    // On media ejected and put back the numbers are new (the device's, or the inodes' where
    // the same device number is given again): an empty folder there is taken as the one the
    // run made, once a photo on that device was known again by its content.
    TFileIdentity now;
    if (error == TFileOpResult::Changed && FileOps.Identify(entry.NewPath, now) == 0
        && (now.Device != folder.Device || ReattachedDevices.count(now.Device) != 0))
        error = FileOps.RemoveFolderIfSame(entry.NewPath, now);
    return error == 0 || error == ENOENT || error == TFileOpResult::Changed;
}

TUndoResult TUndoRun::Execute()
{
    // Every folder of the undo is opened once and the operations act relative to it.
    const TFileOps::TKeepFolders keep(FileOps);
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
            remaining.insert(remaining.end(), std::make_move_iterator(entry), std::make_move_iterator(Journal.rend()));
            break;
        }
        if (entry->IsFolder()) {
            if (!RemoveFolder(*entry)) {
                remaining.push_back(std::move(*entry));
                continue;
            }
            if (Callbacks.FolderRemoved)
                Callbacks.FolderRemoved(*entry);
            Release(*entry);
            continue;
        }

        const TFailure failure = entry->Uncertain                              ? UndoUncertain(*entry)
                                 : entry->Operation == TRunOperation::roRename ? UndoRename(*entry)
                                                                               : UndoCopy(*entry);
        if (failure.Failed())
            ++result.Failed;
        else
            ++result.Succeeded;
        ++position;
        if (Callbacks.EntryUndone)
            Callbacks.EntryUndone(*entry, failure, position, result.Total);
        if (failure.Failed())
            remaining.push_back(std::move(*entry));
        else
            Release(*entry);
    }
    result.Remaining.assign(std::make_move_iterator(remaining.rbegin()), std::make_move_iterator(remaining.rend()));
    result.Reattached = Reattached;
    return result;
}
