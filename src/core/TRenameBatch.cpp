// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameBatch.h"

#include "base/CompanionKinds.h"
#include "base/TextCompare.h"
#include "core/TRecordBuilder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include <unistd.h>

TRenameBatch::TRenameBatch(TFileOps &fileOps)
    : FileOps(fileOps), TargetContents(fileOps), Sidecars(Index), IndexFollows(FileList.AddObserver(&Index))
{
    FileList.SetFolderContents(&TargetContents);
}

TRenameBatch::~TRenameBatch()
{
    IndexFollows.Reset();
    FileList.ClearAll();
}

std::vector<TRenameBatch::TAnalysis> TRenameBatch::AnalyseAll(const std::vector<std::string> &paths,
                                                              const std::function<void(int done, int total)> &progress)
{
    std::vector<TAnalysis> analysed(paths.size());
    AnalyseInOrder(paths, progress,
                   [&analysed](std::size_t index, TAnalysis &result) { analysed[index] = std::move(result); });
    return analysed;
}

void TRenameBatch::AnalyseInOrder(const std::vector<std::string> &paths,
                                  const std::function<void(int done, int total)> &progress,
                                  const std::function<void(std::size_t index, TAnalysis &result)> &take,
                                  const std::function<void(TRecordBuilder &builder)> &setUp)
{
    const std::size_t count = paths.size();
    std::vector<TAnalysis> analysed(count);
    // Set, with release order, once its result is complete.
    const std::unique_ptr<std::atomic<bool>[]> ready = std::make_unique<std::atomic<bool>[]>(count);
    std::atomic<std::size_t> next{0};
    const int total = static_cast<int>(count);
    // Files are independent of each other: each thread takes the next path, and each result
    // goes to its path's place, so the order stays the given one.
    const auto analyseNext = [&](TRecordBuilder &builder) {
        const std::size_t i = next.fetch_add(1);
        if (i >= count)
            return false;
        analysed[i].Outcome = builder.Build(paths[i], analysed[i].Record);
        ready[i].store(true, std::memory_order_release);
        ready[i].notify_one();
        return true;
    };
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < cores && i * 64 < count; ++i)
        helpers.emplace_back([&analyseNext, &setUp] {
            TRecordBuilder builder;
            if (setUp)
                setUp(builder);
            while (analyseNext(builder)) {
            }
        });
    // The calling thread takes the results in order; while the next one is still being built
    // elsewhere it builds one of those after it, and waits only when none is left to build.
    TRecordBuilder builder;
    if (setUp)
        setUp(builder);
    for (std::size_t taken = 0; taken < count;) {
        if (ready[taken].load(std::memory_order_acquire)) {
            take(taken, analysed[taken]);
            analysed[taken] = {};
            ++taken;
            if (progress)
                progress(static_cast<int>(taken), total);
        } else if (!analyseNext(builder)) {
            ready[taken].wait(false, std::memory_order_acquire);
        }
    }
    for (std::thread &helper : helpers)
        helper.join();
    if (progress && count == 0)
        progress(total, total);
}

bool TRenameBatch::Add(std::unique_ptr<TFileInfo> record)
{
    if (Index.ContainsFile(record->Identity))
        return false;
    const int rank = Companions ? GroupRank(record->Ext) : -1;
    TFileInfo *lead = rank < 0 ? nullptr : Index.FindStem(record->Dir, record->BaseName);
    if (lead && GroupRank(lead->Ext) >= 0) {
        const std::vector<TCompanion> &members = lead->Companions;
        if (std::any_of(members.begin(), members.end(), [&record](const TCompanion &member) {
                return member.Record && member.Identity.SameFile(record->Identity);
            }))
            return false;
        // A group holds one photo of each extension: a name that differs from a member's only
        // in letter case (another file on this file system) would want the same new name. It
        // is listed alone, and the sidecars stay with the group; so is a photo whose own date
        // tells another shot, named by that date.
        if (SameTextBlind(record->Ext, lead->Ext) || TCompanionFinder::ShotApart(*lead, *record)
            || std::any_of(members.begin(), members.end(), [&record](const TCompanion &member) {
                   return member.Record && SameTextBlind(member.Record->Ext, record->Ext);
               })) {
            List(std::move(record), lead);
            return true;
        }
        // A lead without a shooting date may get the group's date from the newcomer: its
        // name is composed again, as when it was listed.
        const bool dates = !lead->HasExifDate && record->HasExifDate;
        if (rank >= GroupRank(lead->Ext) && !dates) {
            Join(*lead, std::move(record));
            // Its sidecars ("STEM.EXT.xmp") are the group's now.
            if (!SingleRun)
                Sidecars.FindSidecars(*lead, FileOps);
            return true;
        }
        std::unique_ptr<TFileInfo> former = FileList.TakeForGroup(lead);
        if (rank < GroupRank(former->Ext)) {
            record->Companions = std::move(former->Companions);
            Join(*record, std::move(former));
        } else {
            Join(*former, std::move(record));
            record = std::move(former);
        }
    }
    if (rank >= 0 && !SingleRun)
        Sidecars.FindSidecars(*record, FileOps);
    List(std::move(record));
    return true;
}

void TRenameBatch::FollowMoved(TFileInfo *record)
{
    if (!SingleRun)
        Index.RecordMoved(record);
}

void TRenameBatch::List(std::unique_ptr<TFileInfo> record, const TFileInfo *beside)
{
    if (SingleRun)
        FileList.AddUnnamed(std::move(record));
    else
        FileList.AddRecord(std::move(record), beside);
}

void TRenameBatch::Join(TFileInfo &lead, std::unique_ptr<TFileInfo> member)
{
    std::vector<TCompanion> &members = lead.Companions;
    TCompanion joining;
    joining.Name = member->BaseName + member->Ext;
    joining.Suffix = member->Ext;
    joining.Identity = member->Identity;
    // Its own members (a former lead's sidecars) are the group's already.
    member->Companions.clear();
    const int rank = GroupRank(member->Ext);
    joining.Record = std::move(member);
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&joining](const TCompanion &found) { return found.Name == joining.Name; }),
                  members.end());
    const auto place = std::find_if(members.begin(), members.end(), [rank](const TCompanion &found) {
        return !found.Record || GroupRank(found.Record->Ext) > rank;
    });
    members.insert(place, std::move(joining));
}

void TRenameBatch::SetCompanions(bool on)
{
    if (on == Companions)
        return;
    Companions = on;
    std::vector<std::unique_ptr<TFileInfo>> relisted;
    if (on) {
        // Every photo that is not the first listed of its stem joins that one's group.
        std::vector<TFileInfo *> joining;
        for (int i = 0; i < FileList.Count(); ++i) {
            TFileInfo *record = FileList.Item(i);
            if (GroupRank(record->Ext) >= 0 && Index.FindStem(record->Dir, record->BaseName) != record)
                joining.push_back(record);
        }
        for (TFileInfo *record : joining)
            relisted.push_back(FileList.TakeRecord(record));
        for (int i = 0; i < FileList.Count(); ++i) {
            TFileInfo *record = FileList.Item(i);
            if (GroupRank(record->Ext) >= 0)
                Sidecars.FindSidecars(*record, FileOps);
        }
    } else {
        for (int i = 0; i < FileList.Count(); ++i) {
            std::vector<TCompanion> members = std::move(FileList.Item(i)->Companions);
            FileList.Item(i)->Companions.clear();
            for (TCompanion &member : members)
                if (member.Record)
                    relisted.push_back(std::make_unique<TFileInfo>(*member.Record));
        }
    }
    for (std::unique_ptr<TFileInfo> &record : relisted)
        Add(std::move(record));
}

TPlanMaker TRenameBatch::StartPlan()
{
    return TPlanMaker(FileList, Companions ? &Sidecars : nullptr, FileOps);
}

TRunPlan TRenameBatch::MakePlan()
{
    TPlanMaker maker = StartPlan();
    // In parts as large as the list: each goes through a phase or more.
    while (!maker.Continue(static_cast<std::size_t>(FileList.Count()) + 1))
        continue;
    return maker.TakePlan();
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
    return Run(
        plan.size(), [&plan](std::size_t first, std::size_t) { return plan.data() + first; }, callbacks);
}

TRunResult TRenameBatch::Perform(const TPlanMaker &maker, const TRunCallbacks &callbacks)
{
    TRunPlan batch;
    return Run(
        maker.StepCount(),
        [&maker, &batch](std::size_t first, std::size_t last) {
            maker.StepsOf(first, last, batch);
            return batch.data();
        },
        callbacks);
}

TRunResult TRenameBatch::Run(std::size_t total, const TRenameRun::TStepsOf &stepsOf, const TRunCallbacks &callbacks)
{
    // Taken out of the batch for the run: whatever happens, it is closed afterwards.
    const std::unique_ptr<TJournalFile> journal = std::move(RunJournal);
    TFailure journalFailure;
    const auto written = [&journalFailure](const TFailure &failure) {
        if (failure.Failed() && !journalFailure.Failed())
            journalFailure = failure;
        return !journalFailure.Failed();
    };
    // Intents and outcomes wait in the journal for its next write, which the run asks for
    // before each batch's operations begin (Flush) and before each folder it makes; only a
    // write can fail, and stops the run.
    using TLine = void (TJournalFile::*)(const TRunJournalEntry &);
    const auto add = [&journal](TLine line) {
        return [&journal, line](const TRunJournalEntry &entry) {
            if (journal)
                (journal.get()->*line)(entry);
        };
    };
    TRenameRun run(
        FileOps,
        {callbacks.HandleEvents, callbacks.Cancelled, add(&TJournalFile::Announce), add(&TJournalFile::FolderMade),
         [&](const TRunJournalEntry &entry, const TFailure &failure) {
             if (journal)
                 failure.Failed() ? journal->Failed(entry) : journal->Done(entry);
         },
         add(&TJournalFile::MarkUndone),
         [&](const TPlanStep &step, const TStepResult &stepResult, int position, int total) {
             if (stepResult.Outcome == TStepOutcome::soRenamed || stepResult.Outcome == TStepOutcome::soCopied)
                 FollowMoved(step.Record);
             if (callbacks.StepDone)
                 callbacks.StepDone(step, stepResult, position, total);
         },
         [&] { return !journal || written(journal->Sync()); },
         [&](const TRunJournalEntry &folder) { return !journal || written(journal->FolderIntent(folder)); },
         add(&TJournalFile::MarkUndone)});
    // A single run's plain renames go on two threads (a window's run handles its events and
    // its cancel between the steps, one at a time).
    const std::unique_ptr<TFileOps> second = SingleRun ? FileOps.ForAnotherThread() : nullptr;
    run.SetSecondFileOps(second.get());
    // A single run keeps no undo in memory: its operations live in the journal file alone.
    run.SetKeepJournal(!SingleRun);
    TRunResult result = run.Execute(total, stepsOf);
    result.JournalFailure = journalFailure;
    // Moved, not copied: a copy of 100,000 entries held the window for a tenth of a second. A
    // single run's list is thrown away after it, so it keeps nothing to undo from memory.
    if (!SingleRun)
        Journal = std::move(result.Journal);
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

TCompanion *TRenameBatch::MemberUndone(const TRunJournalEntry &entry)
{
    if (entry.Uncertain)
        return nullptr;
    if (!MembersIndexed) {
        // Built on the first entry an undo finds no record for: the members of every listed
        // group by file, one pass over the list instead of one per entry.
        MembersIndexed = true;
        MembersByFile.clear();
        for (int i = 0; i < FileList.Count(); ++i)
            for (TCompanion &member : FileList.Item(i)->Companions)
                MembersByFile[{member.Identity.Device, member.Identity.Inode}] = &member;
    }
    const auto found = MembersByFile.find({entry.Result.Device, entry.Result.Inode});
    if (found == MembersByFile.end())
        return nullptr;
    TCompanion &member = *found->second;
    const std::size_t slash = entry.OldPath.rfind('/');
    member.Name = entry.OldPath.substr(slash + 1);
    member.Identity = entry.Operation == TRunOperation::roRename ? entry.Result : entry.Source;
    if (member.Record) {
        member.Record->Dir = entry.OldPath.substr(0, slash + 1);
        member.Record->BaseName = member.Name.substr(0, member.Name.size() - member.Suffix.size());
        member.Record->Identity = member.Identity;
        member.Record->Status = entry.PreviousStatus;
    }
    return &member;
}

TFileInfo *TRenameBatch::RecordUndone(const TRunJournalEntry &entry, bool &member)
{
    TFileInfo *record = entry.Uncertain ? nullptr : Index.FindFile(entry.Result);
    member = false;
    if (!record) {
        member = MemberUndone(entry) != nullptr;
        return nullptr;
    }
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
            marks.MarkUndone(entry);
        // Written and made durable a batch at a time: a mark lost to a crash costs a retry,
        // not a file.
        if (marks.IsOpen() && !markFailure.Failed() && ++unsynced == kMarksPerSync) {
            markFailure = marks.Sync();
            unsynced = 0;
        }
    };
    int companions = 0;
    // Moved, not copied: the undo hands back what it leaves in Remaining.
    TUndoRun undo(std::move(Journal), FileOps,
                  {callbacks.HandleEvents, callbacks.Cancelled,
                   [&](const TRunJournalEntry &entry, const TFailure &failure, int position, int total) {
                       TFileInfo *record = nullptr;
                       if (!failure.Failed()) {
                           bool member = false;
                           record = RecordUndone(entry, member);
                           companions += member ? 1 : 0;
                           mark(entry);
                       }
                       if (callbacks.EntryUndone)
                           callbacks.EntryUndone(entry, record, failure, position, total);
                   },
                   mark});
    MembersIndexed = false;
    TUndoResult result = undo.Execute();
    result.Companions = companions;
    if (marks.IsOpen() && !markFailure.Failed() && unsynced > 0)
        markFailure = marks.Sync();
    result.MarkFailure = markFailure;
    Journal = std::move(result.Remaining);
    return result;
}
