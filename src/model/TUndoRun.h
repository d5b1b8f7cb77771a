// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TRenameRun.h"

#include <functional>
#include <string>
#include <vector>

class TFileOps;

struct TUndoResult {
    int Total = 0; // journal entries when the undo began
    int Succeeded = 0;
    int Failed = 0;
    bool Cancelled = false;
    // The entries not undone (failed, or not reached after a cancel), in the order of the run:
    // the journal that is left. Empty after a complete undo, so undoing again does nothing.
    std::vector<TRunJournalEntry> Remaining;

    // "撤销已经完成，一共是%d个，其中成功%d个，失败%d个。"
    std::string SummaryText() const;
};

// Undoes a run from its journal, from the last operation to the first. A rename goes back
// with the same never-replace rename, so a file that took the old name meanwhile makes that
// step fail and both files stay. A copy is deleted only while it is still the file the run
// made (same size and modification time, still a regular file); otherwise it is kept and
// the step counts as failed. Driven like the run: the callbacks keep a window live and let it
// cancel between entries.
class TUndoRun {
public:
    // The error a step reports when a copy changed after the run and was therefore kept.
    static constexpr int CopyChanged = -1;

    struct TCallbacks {
        // Before each entry: the window handles its pending events.
        std::function<void()> HandleEvents;
        // Then asked whether the undo was cancelled; true stops it before this entry.
        std::function<bool()> Cancelled;
        // After each entry: error is 0 when the step was undone (the file is back at
        // entry.OldPath, or the copy at entry.NewPath is gone), otherwise the errno of the
        // failed rename or removal, or CopyChanged.
        std::function<void(const TRunJournalEntry &entry, int error)> EntryUndone;
        // After each entry: "正在撤销改名，请稍候......" + the file's old name, and the
        // position (1 to N) of the total.
        std::function<void(const std::string &message, int position, int total)> Progress;
    };

    TUndoRun(std::vector<TRunJournalEntry> journal, TFileOps &fileOps, TCallbacks callbacks);

    TUndoResult Execute();

    // Why a step failed, in words a person reads: "目标文件已存在" for a taken name,
    // "文件在改名后已被修改" for a changed copy, otherwise the system's error text.
    static std::string ErrorText(int error);

private:
    // Deletes the copy when it is still as the run left it; 0, CopyChanged or an errno.
    static int RemoveCopy(const TRunJournalEntry &entry);

    std::vector<TRunJournalEntry> Journal;
    TFileOps &FileOps;
    TCallbacks Callbacks;
};
