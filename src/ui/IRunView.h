// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRenameRun.h"
#include "model/TFileInfo.h"

// The rows a run or an undo reports to as it goes: the window's list view. A test records the
// reports instead.
class IRunView {
public:
    // A step of the run is done: the record's row shows the outcome.
    virtual void StepDone(const TFileInfo *record, TStepOutcome outcome) = 0;
    // An undo took a file back: the record it gave back its file and status from before the
    // run, nullptr for a file no record lists.
    virtual void RecordRestored(const TFileInfo *record) = 0;
    // The run or the undo has ended, however: every row is drawn in its record's new status.
    virtual void RunEnded() = 0;

protected:
    ~IRunView() = default;
};
