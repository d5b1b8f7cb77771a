// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameBatch.h"

#include "base/TextCompare.h"
#include "core/TRecordBuilder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include <unistd.h>

TRenameBatch::TRenameBatch(TFileOps &fileOps) : FileOps(fileOps)
{
    FileList.AddObserver(&Index);
    FileList.SetFolderContents(&TargetContents);
}

TRenameBatch::~TRenameBatch()
{
    // The list tells the index of every record it releases: both must still exist then.
    FileList.ClearAll();
}

std::vector<TRenameBatch::TAnalysis> TRenameBatch::AnalyseAll(const std::vector<std::string> &paths,
                                                              const std::function<void(int done, int total)> &progress)
{
    std::vector<TAnalysis> analysed(paths.size());
    std::atomic<std::size_t> next{0};
    const int total = static_cast<int>(paths.size());
    // Files are independent of each other: each thread takes the next path, and each result
    // goes to its path's place, so the order stays the given one.
    const auto work = [&](bool showProgress) {
        TRecordBuilder builder;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            analysed[i].Outcome = builder.Build(paths[i], analysed[i].Record);
            if (showProgress && progress)
                progress(static_cast<int>(std::min(next.load(), paths.size())), total);
        }
    };
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < cores && i * 64 < paths.size(); ++i)
        helpers.emplace_back(work, false);
    work(true);
    for (std::thread &helper : helpers)
        helper.join();
    if (progress)
        progress(total, total);
    return analysed;
}

bool TRenameBatch::Add(std::unique_ptr<TFileInfo> record)
{
    if (Index.ContainsFile(record->Identity))
        return false;
    FileList.AddRecord(std::move(record));
    return true;
}

TRunPlan TRenameBatch::MakePlan()
{
    FileList.RebuildNames();
    const std::string &saveDir = FileList.GetSaveDir();
    TRunPlan plan;
    plan.reserve(static_cast<std::size_t>(FileList.Count()));
    for (int i = 0; i < FileList.Count(); ++i) {
        TFileInfo *record = FileList.Item(i);
        TPlanStep step;
        step.Record = record;
        step.Source = record->FullPath();
        step.TargetFolder = FileList.TargetFolder(*record);
        if (!record->NewFolder.empty() && step.TargetFolder != record->Dir)
            step.NewFolders = record->NewFolder;
        step.Target = step.TargetFolder + record->NewFileName();
        step.Operation = SameTextBlind(step.Source, step.Target) ? TPlanOperation::poLeaveAlone
                         : saveDir.empty()                       ? TPlanOperation::poRename
                                                                 : TPlanOperation::poCopy;
        // A photo to be named after a file date it does not have (outside 1980-2107) keeps its
        // name in the list; the run fails it rather than move it under that name.
        if (FileList.LacksFileDateForName(*record)) {
            step.Operation = TPlanOperation::poRefuse;
            step.Refusal = TFailure::Of(TFailReason::frNoFileDate);
        }
        plan.push_back(std::move(step));
    }
    return plan;
}

TFailure TRenameBatch::StartJournal(const std::string &path, bool replace)
{
    RunJournal = std::make_unique<TJournalFile>();
    if (replace && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const TFailure failure = TFailure::FromErrno(errno);
        RunJournal.reset();
        return failure;
    }
    const TFailure failure = RunJournal->Create(path);
    if (failure.Failed())
        RunJournal.reset();
    return failure;
}

TRunResult TRenameBatch::Perform(const TRunPlan &plan, const TRunCallbacks &callbacks)
{
    // Taken out of the batch for the run: whatever happens, it is closed afterwards.
    const std::unique_ptr<TJournalFile> journal = std::move(RunJournal);
    TFailure journalFailure;
    const auto written = [&journalFailure](const TFailure &failure) {
        if (failure.Failed() && !journalFailure.Failed())
            journalFailure = failure;
        return !journalFailure.Failed();
    };
    TRenameRun run(
        FileOps, {callbacks.HandleEvents, callbacks.Cancelled,
                  [&](const TRunJournalEntry &intent) { return !journal || written(journal->Announce(intent)); },
                  [&](const TRunJournalEntry &folder) { return !journal || written(journal->FolderMade(folder)); },
                  [&](const TRunJournalEntry &entry, const TFailure &failure) {
                      if (!journal)
                          return true;
                      return written(failure.Failed() ? journal->Failed(entry) : journal->Done(entry));
                  },
                  [&](const TPlanStep &step, const TStepResult &stepResult, int position, int total) {
                      if (stepResult.Outcome == TStepOutcome::soRenamed || stepResult.Outcome == TStepOutcome::soCopied)
                          Index.RecordMoved(step.Record);
                      if (callbacks.StepDone)
                          callbacks.StepDone(step, stepResult, position, total);
                  },
                  [&] { return !journal || written(journal->Sync()); }});
    TRunResult result = run.Execute(plan);
    result.JournalFailure = journalFailure;
    Journal = result.Journal;
    JournalPath = journal ? journal->Path() : std::string();
    return result;
}

bool TRenameBatch::CanUndo() const
{
    return std::any_of(Journal.begin(), Journal.end(), [](const TRunJournalEntry &entry) { return !entry.IsFolder(); });
}

TFailure TRenameBatch::LoadJournal(const std::string &path, int &damagedLine)
{
    std::vector<TRunJournalEntry> entries;
    const TFailure failure = TJournalFile::Read(path, entries, damagedLine);
    if (failure.Failed())
        return failure;
    Journal = std::move(entries);
    JournalPath = path;
    return {};
}

void TRenameBatch::ForgetJournal(bool removeFile)
{
    if (removeFile && !JournalPath.empty())
        ::unlink(JournalPath.c_str());
    Journal.clear();
    JournalPath.clear();
}

TFileInfo *TRenameBatch::RecordUndone(const TRunJournalEntry &entry)
{
    TFileInfo *record = entry.Uncertain ? nullptr : Index.FindFile(entry.Result);
    if (!record)
        return nullptr;
    const std::size_t slash = entry.OldPath.rfind('/');
    const std::string oldName = entry.OldPath.substr(slash + 1);
    record->Dir = entry.OldPath.substr(0, slash + 1);
    record->BaseName = oldName.substr(0, oldName.size() - std::min(oldName.size(), record->Ext.size()));
    record->Status = entry.PreviousStatus;
    record->Failure = entry.PreviousFailure;
    // A renamed file is the same file back under its old name; a removed copy leaves the
    // record to describe its source again.
    record->Identity = entry.Operation == TRunOperation::roRename ? entry.Result : entry.Source;
    Index.RecordMoved(record);
    return record;
}

TUndoResult TRenameBatch::Undo(const TUndoCallbacks &callbacks)
{
    TJournalFile marks;
    TFailure markFailure;
    if (!JournalPath.empty())
        markFailure = marks.OpenForUndo(JournalPath);
    constexpr int kMarksPerSync = 1024;
    int unsynced = 0;
    const auto mark = [&](const TRunJournalEntry &entry) {
        // Without the mark a second undo would only retry and fail; it does no harm, so a
        // mark that cannot be written is only said.
        if (marks.IsOpen() && !markFailure.Failed())
            markFailure = marks.MarkUndone(entry);
        // Made durable a batch at a time: a mark lost to a crash costs a retry, not a file.
        if (marks.IsOpen() && !markFailure.Failed() && ++unsynced == kMarksPerSync) {
            markFailure = marks.Sync();
            unsynced = 0;
        }
    };
    TUndoRun undo(Journal, FileOps,
                  {callbacks.HandleEvents, callbacks.Cancelled,
                   [&](const TRunJournalEntry &entry, const TFailure &failure, int position, int total) {
                       TFileInfo *record = nullptr;
                       if (!failure.Failed()) {
                           record = RecordUndone(entry);
                           mark(entry);
                       }
                       if (callbacks.EntryUndone)
                           callbacks.EntryUndone(entry, record, failure, position, total);
                   },
                   mark});
    TUndoResult result = undo.Execute();
    if (marks.IsOpen() && !markFailure.Failed() && unsynced > 0)
        markFailure = marks.Sync();
    result.MarkFailure = markFailure;
    Journal = result.Remaining;
    return result;
}
