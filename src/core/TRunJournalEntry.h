// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFileIdentity.h"
#include "model/TFileInfo.h"

#include <cstdint>
#include <string>

enum class TRunOperation : std::uint8_t {
    roRename = 0,     // renamed in place
    roCopy = 1,       // copied into the save folder; the source stays
    roMakeFolder = 2, // made a date folder: OldPath and NewPath are both the folder
};

// What one rename or copy did, enough to undo it later: the old and new path as the
// operation used them (absolute), the file it left at the new path, the file it started from
// (for a copy, the source whose loss would make the copy the last instance of the photo), and
// the record's status before it, which an undo gives back.
//
// A folder the run made is an entry of its own, with the folder's identity as Result (its device
// and inode; size and time change as files go in), so that the undo, walking back, removes it
// after the photos that went into it, and only that folder, and only once it is empty.
//
// A folder the run was about to make when it was killed, before its entry was recorded, comes
// back from the journal Uncertain, its identity unknown.
//
// An entry read back from a journal whose run was killed between announcing an operation and
// recording its outcome is Uncertain: the operation may or may not have happened, and its
// Result is not known; the undo looks at the files to see which side the photo is on.
struct TRunJournalEntry {
    TRunOperation Operation = TRunOperation::roRename;
    std::string OldPath;
    std::string NewPath;
    TFileIdentity Result; // the file at NewPath right after the operation
    TFileIdentity Source; // the file at OldPath when the operation began
    TFileStatus PreviousStatus = TFileStatus::fsPending;
    TFailure PreviousFailure; // why it had failed before, when it had (kept in memory only)
    // A hash of the first 64 KiB of the photo (TFileOps::HeadHash; a rename and a copy keep
    // them), 0 when not known: with the size and time it tells the file again on media that
    // was ejected and re-attached, where the device and inode numbers change.
    std::uint64_t Head = 0;
    bool Uncertain = false;

    bool IsFolder() const { return Operation == TRunOperation::roMakeFolder; }
};
