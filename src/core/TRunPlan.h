// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <cstdint>
#include <string>
#include <vector>

// What a run will do with one record's file.
enum class TPlanOperation : std::uint8_t {
    poRename = 0,       // rename in place
    poCopy = 1,         // copy into the save folder; the source stays
    poLeaveAlone = 2,   // the file already bears its new name (letters a-z compared case-blind)
    poRefuse = 3,       // the record cannot be named (Refusal says why): it fails, nothing moves
    poAlreadyThere = 4, // a copy is in the save folder under the new name already: nothing moves
    poSkipLink = 5,     // a symbolic link to a photo: left alone, never renamed through
};

// One companion of a group: it moves with the record's file, into the same folder, under the
// record's new stem, in the same operation.
struct TPlanMember {
    TCompanion *Member = nullptr;
    std::string Source;
    std::string Target;
};

// One record's step of a run: the file it names now, the path it will have, and how. A plan
// holds one step per listed photo, so a step keeps no text it can derive (the target's folder
// is Target up to its last "/").
struct TPlanStep {
    TFileInfo *Record = nullptr;
    std::string Source;
    // The date folders at the end of Target's folder ("2019/07/") that the run makes where they
    // are missing; empty when that is the folder the file is in or the save folder.
    std::string NewFolders;
    std::string Target;
    TPlanOperation Operation = TPlanOperation::poRename;
    TFailure Refusal; // poRefuse only
    // The record's companions (TFileInfo::Companions), renamed or copied with it as a whole:
    // if any of them cannot follow, the files moved go back and the step fails.
    std::vector<TPlanMember> Members;
};

// The run's plan: every listed record in list order, with the names of the last rebuild. The
// dry run prints it; the run performs it.
using TRunPlan = std::vector<TPlanStep>;
