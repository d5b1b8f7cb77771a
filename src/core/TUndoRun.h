// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRunJournalEntry.h"
#include "model/TFailure.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class TFileOps;

struct TUndoResult {
    int Total = 0; // photo entries when the undo began (the folders made are not counted)
    int Succeeded = 0;
    int Failed = 0;
    int Companions = 0; // of the entries undone, those of a listed photo's companions (set by TRenameBatch)
    // Of those undone, the photos known again by their size, time and content on media that
    // was ejected and re-attached since the run (their device or inode numbers changed).
    int Reattached = 0;
    bool Cancelled = false;
    // The entries not undone (failed, or not reached after a cancel), in the order of the run:
    // the journal that is left. Empty after a complete undo, so undoing again does nothing.
    std::vector<TRunJournalEntry> Remaining;
    TFailure MarkFailure; // the journal file could not be marked; a second undo would retry
};

// Undoes a run from its journal, from the last operation to the first, and only what the run
// made, only while it is safe:
// - a rename goes back only if the file at the new path is the one the run renamed, with the
//   same never-replace rename, so a file that took the old name meanwhile makes the step fail;
//   the file is the one renamed when it has the same device and inode, or, on media ejected
//   and re-attached since, the same size, time and head hash (TFileOps::Recognise);
// - a step found done already (an undo killed before it could mark it: the file back at the
//   old path, or the copy gone while its source stays) counts as undone;
// - a copy is removed only if it is still the copy the run made and its source still exists at
//   the old path with the same size and time: undo never removes the last instance of a photo;
// - an operation announced but never recorded (the run was killed before its outcome was
//   written: a run writes a batch's outcomes at once) is looked up on the disk, by the
//   identity the intent recorded and, on re-attached media, by size, time and head: a photo
//   under its new name goes back, a second name left by a link, an empty placeholder or a
//   finished copy beside the photo still at its old name are removed; a step that never
//   happened, failed, or was taken back with its group needs nothing;
// - a folder the run made is removed only while it is that folder and empty (one it was about
//   to make when it was killed, or one on media re-attached since: while it is a folder and
//   empty), after the photos
//   that went into it are back; one that holds something (a photo not taken back, a file put
//   there since) stays, and so does its entry, for the next try.
// Driven like the run: the callbacks keep a window live and let it cancel between entries.
class TUndoRun {
public:
    struct TCallbacks {
        // Before each entry: a window handles its pending events.
        std::function<void()> HandleEvents;
        // Then asked whether the undo was cancelled; true stops it before this entry.
        std::function<bool()> Cancelled;
        // After each entry: no failure when the step was undone (the file is back at
        // entry.OldPath, or the copy at entry.NewPath is gone, or there was nothing to take
        // back), and the position (1 to N) of the total.
        std::function<void(const TRunJournalEntry &entry, const TFailure &failure, int position, int total)>
            EntryUndone;
        // After a folder the run made is gone (removed, or no longer that folder).
        std::function<void(const TRunJournalEntry &entry)> FolderRemoved;
    };

    TUndoRun(std::vector<TRunJournalEntry> journal, TFileOps &fileOps, TCallbacks callbacks);

    TUndoResult Execute();

private:
    TFailure UndoRename(const TRunJournalEntry &entry);
    TFailure UndoCopy(const TRunJournalEntry &entry);
    TFailure UndoUncertain(const TRunJournalEntry &entry);
    // Whether the path holds the file the entry's operation began with (found: what it holds).
    bool HoldsSource(const std::string &path, const TRunJournalEntry &entry, TFileIdentity &found, bool &reattached);
    // Whether the path holds a copy of the entry's source, told by its size, time and head.
    bool HoldsCopy(const std::string &path, const TRunJournalEntry &entry);
    // Whether the folder entry is done with: removed, or the path no longer holds that folder.
    bool RemoveFolder(const TRunJournalEntry &entry);
    // Whether the copy's source is still at the old path with the size and time it had.
    bool SourceStillThere(const TRunJournalEntry &entry);
    // Counts a file undone that was known again by its content.
    void CountReattached(bool reattached, const TFileIdentity &found);
    // Whether the rename's file is back at its old path already.
    bool RenamedBack(const TRunJournalEntry &entry);

    std::vector<TRunJournalEntry> Journal;
    TFileOps &FileOps;
    TCallbacks Callbacks;
    int Reattached = 0;
    // The devices where a file was known again by its content: media re-attached.
    std::set<std::uint64_t> ReattachedDevices;
};
