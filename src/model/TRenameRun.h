#pragma once

#include "model/TFileInfoList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TFileOps;

enum class TRunOperation : std::uint8_t {
    roRename = 0, // renamed in place
    roCopy = 1,   // copied into the save folder; the source stays
};

// What one successful rename or copy did, enough to undo it later: the file's old and new
// path, the new file's size and modification time right after the operation, and the
// record's status and failure reason before it, which an undo gives back.
struct TRunJournalEntry {
    TRunOperation Operation = TRunOperation::roRename;
    std::string OldPath;
    std::string NewPath;
    std::uint64_t Size = 0;
    std::int64_t MTimeNs = 0; // nanoseconds since the Unix epoch
    TFileStatus PreviousStatus = TFileStatus::fsPending;
    std::string PreviousFailReason; // not kept in a journal file: only a listed record has one
};

struct TRunResult {
    int Total = 0; // records in the list when the run began, done ones included
    int Succeeded = 0;
    int Ignored = 0;
    int Failed = 0;
    bool Cancelled = false;
    std::vector<TRunJournalEntry> Journal; // in the order the files were handled

    // "操作已经完成，一共是%d个，其中成功%d个，忽略%d个，失败%d个。"
    std::string SummaryText() const;
};

// The renaming run: gives every record of the list, in list order, its new name, either by
// renaming the file in place or, when the list has a save folder, by copying it there. A
// record whose new path equals its old one without regard to ASCII case is left alone and
// counts as ignored; one that is to be named after a file date it has not fails. No existing file is ever replaced. The window drives it through the
// callbacks, once per record, so it stays live and can cancel.
class TRenameRun {
public:
    struct TCallbacks {
        // Before each record: the window handles its pending events.
        std::function<void()> HandleEvents;
        // Then asked whether the run was cancelled; true stops it before this record.
        std::function<bool()> Cancelled;
        // A record that succeeded now describes its file under the new path (the copy, after
        // a copy); oldPath is where it pointed before.
        std::function<void(TFileInfo *record, const std::string &oldPath)> RecordMoved;
        // After every record, failed or not: "正在转换保存文件，请稍候......" + new name +
        // extension, and the position (1 to N) of the total.
        std::function<void(const std::string &message, int position, int total)> Progress;
    };

    TRenameRun(TFileInfoList &list, TFileOps &fileOps, TCallbacks callbacks);

    // Called with each journal entry as soon as it is added, before the next file operation,
    // so that a caller can store the journal as it grows and a crash leaves it usable.
    void SetJournalWriter(std::function<void(const TRunJournalEntry &entry)> writer)
    {
        JournalWriter = std::move(writer);
    }

    // Rebuilds the names, then handles the records at the positions that exist after the
    // rebuild; records appended meanwhile wait for the next run.
    TRunResult Execute();

    // Why a rename or copy failed, in words a person reads: "目标文件已存在" when the name
    // is taken, otherwise the system's text for the error.
    static std::string FailureText(int error);
    // Why a record was not renamed at all: it is to be named after its file date, and that
    // date lies outside the years a file date is kept for.
    static constexpr const char *NoFileDateReason = "没有拍摄日期，文件日期也不在1980年至2107年之间";

private:
    TFileInfoList &List;
    TFileOps &FileOps;
    TCallbacks Callbacks;
    std::function<void(const TRunJournalEntry &entry)> JournalWriter;
};
