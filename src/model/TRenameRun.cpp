/*
 * Walks the list once and gives each record's file its new name, turning the outcome into
 * counters, a status on the record and, for a success, a journal entry. Execute has the list
 * rebuild its names first; then, for each record, it handles events, asks about a cancel and only
 * after that touches the file through FileOps. A failed record does not stop the run. A journal
 * writer has to be set before Execute to receive all entries.
 */
#include "model/TRenameRun.h"

#include "model/TextCompare.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <utility>

std::string TRunResult::SummaryText() const
{
    char text[256];
    std::snprintf(text, sizeof text, "操作已经完成，一共是%d个，其中成功%d个，忽略%d个，失败%d个。", Total, Succeeded,
                  Ignored, Failed);
    return text;
}

std::string TRenameRun::FailureText(int error)
{
    if (error == EEXIST)
        return "目标文件已存在";
    TFileOpResult result;
    result.Error = error;
    return result.ErrorText();
}

TRenameRun::TRenameRun(TFileInfoList &list, TFileOps &fileOps, TCallbacks callbacks)
    : List(list), FileOps(fileOps), Callbacks(std::move(callbacks))
{
}

TRunResult TRenameRun::Execute()
{
    TRunResult result;
    result.Total = List.Count();
    List.RebuildNames();
    const int count = List.Count();
    // Read once, so events handled during the run cannot switch it between renaming and copying.
    const std::string saveDir = List.GetSaveDir();

    for (int i = 0; i < count; ++i) {
        if (Callbacks.HandleEvents)
            Callbacks.HandleEvents();
        // Asked right after the events, so a cancel among them spares this record; files already
        // handled keep their new names.
        if (Callbacks.Cancelled && Callbacks.Cancelled()) {
            result.Cancelled = true;
            break;
        }
        // The window keeps records from being removed during a run; should one go anyway,
        // stop rather than read past the end.
        if (i >= List.Count())
            break;

        TFileInfo *record = List.Item(i);
        const std::string oldPath = record->FullPath();
        const std::string targetDir = saveDir.empty() ? record->Dir : saveDir;
        // Joined without a separator, so the directory must bring its own at the end.
        const std::string newPath = targetDir + record->NewBaseName + record->Ext;

        // Tested before the paths are compared: a record lacking its date fails even if its name
        // would not change.
        if (List.LacksFileDateForName(*record)) {
            record->Status = TFileStatus::fsFailed;
            record->FailReason = NoFileDateReason;
            ++result.Failed;
        } else if (SameTextBlind(oldPath, newPath)) {
            record->Status = TFileStatus::fsDone;
            ++result.Ignored;
        } else {
            const TRunOperation operation = saveDir.empty() ? TRunOperation::roRename : TRunOperation::roCopy;
            const TFileOpResult outcome = operation == TRunOperation::roRename
                                              ? FileOps.RenameNoReplace(oldPath, newPath)
                                              : FileOps.CopyNoReplace(oldPath, newPath);
            if (outcome.Ok()) {
                // Status and reason are saved before they are overwritten, because the journal
                // entry needs the old ones.
                const TFileStatus previousStatus = record->Status;
                std::string previousReason = std::exchange(record->FailReason, std::string());
                record->Status = TFileStatus::fsDone;
                record->Dir = targetDir;
                record->BaseName = record->NewBaseName;
                result.Journal.push_back({operation, oldPath, newPath, outcome.Size, outcome.MTimeNs,
                                          previousStatus, std::move(previousReason)});
                // The writer gets a reference into a growing vector and must copy what it keeps.
                if (JournalWriter)
                    JournalWriter(result.Journal.back());
                ++result.Succeeded;
                if (Callbacks.RecordMoved)
                    Callbacks.RecordMoved(record, oldPath);
            } else {
                // Dir and BaseName stay unchanged, so the record still points to its old file.
                record->Status = TFileStatus::fsFailed;
                record->FailReason = FailureText(outcome.Error);
                ++result.Failed;
            }
        }

        if (Callbacks.Progress)
            Callbacks.Progress("正在转换保存文件，请稍候......" + record->NewBaseName + record->Ext, i + 1, result.Total);
    }
    return result;
}
