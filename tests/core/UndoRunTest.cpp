// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameBatch.h"
#include "core/TUndoRun.h"

#include "FaultyFileOps.h"
#include "FolderProbe.h"
#include "PendingRecord.h"
#include "TempFolder.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

const TDateTimeParts Sept2008 = {2008, 9, 11, 14, 5, 9, 0};  // 20080911.140509
const TDateTimeParts NewYear2009 = {2009, 1, 1, 0, 7, 3, 0}; // 20090101.000703

// Real photos in a temporary folder, a run over them, and an undo of its journal.
class UndoRun : public testing::Test {
protected:
    UndoRun() { List.SetDatePattern("YYYYMMDD.HHMMSS"); }

    void AddPhoto(const std::string &name, std::optional<TDateTimeParts> date)
    {
        Temp.Write(name, "photo " + name);
        List.AddRecord(NewPendingRecord(Temp.Dir(), name, date));
    }

    std::string CopyIntoSaveFolder()
    {
        std::filesystem::create_directories(Temp.Path() / "save");
        List.SetSaveDir(Temp.Dir() + "save/");
        return List.GetSaveDir();
    }

    std::vector<TRunJournalEntry> Run()
    {
        Batch.Perform(Batch.MakePlan(), {});
        return Batch.UndoJournal();
    }

    TUndoResult Undo(std::vector<TRunJournalEntry> journal)
    {
        Undone.clear();
        Messages.clear();
        TUndoRun undo(std::move(journal), Ops,
                      {nullptr, Cancelled,
                       [&](const TRunJournalEntry &entry, const TFailure &failure, int position, int total) {
                           Undone.emplace_back(entry.NewPath, failure.Reason);
                           Messages.push_back(entry.OldPath.substr(entry.OldPath.rfind('/') + 1) + " "
                                              + std::to_string(position) + "/" + std::to_string(total));
                       },
                       nullptr});
        return undo.Execute();
    }

    TempFolder Temp;
    TFaultyFileOps Ops;
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
    std::function<bool()> Cancelled;
    std::vector<std::pair<std::string, TFailReason>> Undone;
    std::vector<std::string> Messages;
};

void ExpectCounts(const TUndoResult &result, int total, int succeeded, int failed)
{
    EXPECT_EQ(result.Total, total);
    EXPECT_EQ(result.Succeeded, succeeded);
    EXPECT_EQ(result.Failed, failed);
}

TEST_F(UndoRun, AfterARenameInPlaceEveryNameComesBackAndASecondUndoDoesNothing)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.JPG", Sept2008);
    AddPhoto("IMG_0003.jpg", NewYear2009);
    AddPhoto("IMG_0004.jpg", std::nullopt); // keeps its name: not in the journal
    const std::vector<std::string> before = FolderEntries(Temp.Path());
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].PreviousStatus, TFileStatus::fsPending);

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 3, 3, 0);
    EXPECT_FALSE(result.Cancelled);
    EXPECT_TRUE(result.Remaining.empty());
    EXPECT_EQ(FolderEntries(Temp.Path()), before);
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0002.JPG"), "photo IMG_0002.JPG");
    // From the last operation to the first.
    const TFailReason none = TFailReason::frNone;
    EXPECT_EQ(Undone,
              (std::vector<std::pair<std::string, TFailReason>>{{Temp.Dir() + "20090101.000703.jpg", none},
                                                                {Temp.Dir() + "20080911.140509(0002).JPG", none},
                                                                {Temp.Dir() + "20080911.140509.jpg", none}}));
    EXPECT_EQ(Messages, (std::vector<std::string>{"IMG_0003.jpg 1/3", "IMG_0002.JPG 2/3", "IMG_0001.jpg 3/3"}));

    ExpectCounts(Undo(result.Remaining), 0, 0, 0);
    // The same journal once more, as after an undo killed before it marked its steps: each
    // photo is found back already, which is done, not failed; nothing moves.
    const TUndoResult again = Undo(journal);
    ExpectCounts(again, 3, 3, 0);
    EXPECT_TRUE(again.Remaining.empty());
    EXPECT_EQ(FolderEntries(Temp.Path()), before);
}

TEST_F(UndoRun, AfterACopyTheCopiesGoAndTheSourcesStay)
{
    const std::string save = CopyIntoSaveFolder();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", std::nullopt); // copied under its own name
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 2u);
    ASSERT_EQ(FolderEntries(save), (std::vector<std::string>{"20080911.140509.jpg", "IMG_0002.jpg"}));

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 2, 2, 0);
    EXPECT_TRUE(FolderEntries(save).empty());
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0001.jpg"), "photo IMG_0001.jpg");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0002.jpg"), "photo IMG_0002.jpg");
}

// Undo takes back only what the run made, and never the last instance of a photo: each case
// spoils the files after a run, and every step then fails with its reason and moves nothing.
struct TUnsafeUndo {
    const char *Name;
    bool Copy;
    void (*Spoil)(TempFolder &temp, TFaultyFileOps &ops);
    TFailReason Reason;
};

const TUnsafeUndo UnsafeUndos[] = {
    // The card was cleared after the photos were copied off it: the copies are all that is left.
    {"CopiesWhoseSourcesWereDeleted", true,
     [](TempFolder &temp, TFaultyFileOps &) {
         std::filesystem::remove(temp.Path() / "IMG_0001.jpg");
         std::filesystem::remove(temp.Path() / "IMG_0002.jpg");
     },
     TFailReason::frSourceMissing},
    {"CopiesWhoseSourcesWereEdited", true,
     [](TempFolder &temp, TFaultyFileOps &) {
         std::ofstream(temp.Path() / "IMG_0001.jpg", std::ios::app) << "edited";
         std::ofstream(temp.Path() / "IMG_0002.jpg", std::ios::app) << "edited";
     },
     TFailReason::frSourceMissing},
    {"CopiesThatCannotBeRemoved", true, [](TempFolder &, TFaultyFileOps &ops) { ops.RefuseUnlink = EACCES; },
     TFailReason::frPermissionDenied},
    // Other files now bear the new names: the run never touched them.
    {"RenamedFilesReplacedByOthers", false,
     [](TempFolder &temp, TFaultyFileOps &) {
         for (const char *name : {"20080911.140509.jpg", "20090101.000703.jpg"}) {
             std::filesystem::remove(temp.Path() / name);
             temp.Write(name, "another photo");
         }
     },
     TFailReason::frChangedSinceAnalysis},
};

class UndoUnsafe : public UndoRun, public testing::WithParamInterface<TUnsafeUndo> {};

TEST_P(UndoUnsafe, KeepsEveryFileAndSaysWhy)
{
    const std::string folder = GetParam().Copy ? CopyIntoSaveFolder() : Temp.Dir();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", NewYear2009);
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 2u);
    GetParam().Spoil(Temp, Ops);
    const std::vector<std::string> before = FolderEntries(folder);

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 2, 0, 2);
    EXPECT_EQ(result.Remaining.size(), 2u);
    EXPECT_EQ(FolderEntries(folder), before);
    for (const auto &[path, reason] : Undone)
        EXPECT_EQ(reason, GetParam().Reason) << path;
}

INSTANTIATE_TEST_SUITE_P(, UndoUnsafe, testing::ValuesIn(UnsafeUndos),
                         [](const auto &info) { return std::string(info.param.Name); });

// A copy that is no longer the file the run made is somebody's work now: it stays.
struct TCopyChange {
    const char *Name;
    void (*Change)(const std::string &copy);
};

const TCopyChange CopyChanges[] = {
    {"Appended", [](const std::string &copy) { std::ofstream(copy, std::ios::app) << "edited"; }},
    {"SameSizeNewTime", [](const std::string &copy) { SetMTime(copy, 1600000000, 0); }},
    {"ReplacedByAFolder",
     [](const std::string &copy) {
         std::filesystem::remove(copy);
         std::filesystem::create_directory(copy);
     }},
};

class UndoChangedCopy : public UndoRun, public testing::WithParamInterface<TCopyChange> {};

TEST_P(UndoChangedCopy, IsKeptAndCountsAsFailed)
{
    const std::string save = CopyIntoSaveFolder();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", NewYear2009);
    const std::vector<TRunJournalEntry> journal = Run();
    const std::string changed = save + "20080911.140509.jpg";
    GetParam().Change(changed);
    const struct stat changedBefore = StatOf(changed);

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 2, 1, 1);
    EXPECT_EQ(FolderEntries(save), std::vector<std::string>{"20080911.140509.jpg"});
    EXPECT_EQ(StatOf(changed).st_mtim.tv_sec, changedBefore.st_mtim.tv_sec);
    EXPECT_EQ(StatOf(changed).st_size, changedBefore.st_size);
    ASSERT_EQ(result.Remaining.size(), 1u);
    EXPECT_EQ(result.Remaining[0].NewPath, changed);
    EXPECT_EQ(Undone.back(), std::make_pair(changed, TFailReason::frCopyChanged));
}

INSTANTIATE_TEST_SUITE_P(, UndoChangedCopy, testing::ValuesIn(CopyChanges),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(UndoRun, AFileThatTookAnOldNameBlocksOnlyItsOwnStep)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", NewYear2009);
    AddPhoto("IMG_0003.jpg", Sept2008);
    const std::vector<TRunJournalEntry> journal = Run();
    Temp.Write("IMG_0002.jpg", "a newcomer");

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 3, 2, 1);
    EXPECT_EQ(FolderEntries(Temp.Path()),
              (std::vector<std::string>{"20090101.000703.jpg", "IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"}));
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0002.jpg"), "a newcomer");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "20090101.000703.jpg"), "photo IMG_0002.jpg");
    ASSERT_EQ(result.Remaining.size(), 1u);
    EXPECT_EQ(result.Remaining[0].OldPath, Temp.Dir() + "IMG_0002.jpg");
    EXPECT_EQ(Undone[1], std::make_pair(Temp.Dir() + "20090101.000703.jpg", TFailReason::frTargetExists));
}

// The second rename took the name the first one had freed: only the reverse order can give
// both names back.
TEST_F(UndoRun, GoesBackFromTheLastOperationSoANameFreedAndRetakenComesBack)
{
    AddPhoto("20090101.000703.jpg", Sept2008); // becomes 20080911.140509
    AddPhoto("IMG_0001.jpg", NewYear2009);     // becomes 20090101.000703, the name just freed
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 2u);
    ASSERT_EQ(ReadWholeFile(Temp.Dir() + "20090101.000703.jpg"), "photo IMG_0001.jpg");

    ExpectCounts(Undo(journal), 2, 2, 0);

    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "20090101.000703.jpg"), "photo 20090101.000703.jpg");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0001.jpg"), "photo IMG_0001.jpg");
}

TEST_F(UndoRun, ACancelKeepsTheStepsNotReachedInTheRunsOrder)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", NewYear2009);
    AddPhoto("IMG_0003.jpg", std::nullopt);
    List.SetNoExifChoice(TNoExifChoice::ncFileDate);
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 3u);
    int asked = 0;
    Cancelled = [&] { return ++asked > 1; };

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 3, 1, 0);
    EXPECT_TRUE(result.Cancelled);
    ASSERT_EQ(result.Remaining.size(), 2u);
    EXPECT_EQ(result.Remaining[0].OldPath, journal[0].OldPath);
    EXPECT_EQ(result.Remaining[1].OldPath, journal[1].OldPath);
    EXPECT_TRUE(Exists(Temp.Dir() + "IMG_0003.jpg"));
    EXPECT_FALSE(Exists(Temp.Dir() + "IMG_0002.jpg"));
}

// The card was ejected and put back: every file has new device and inode numbers (here, a
// byte-identical twin with the same time takes each one's place). A file whose size, time and
// first 64 KiB all match is known again; one that differs in its first bytes is not. So also
// where the run was killed before it wrote its outcomes: the undo then looks for the file the
// intent named, at the new path and the old.
struct TReattachCase {
    const char *Name;
    bool Copy;
    bool SameContent;
    bool OutcomeLost;
    int Succeeded;  // of the two steps
    int Reattached; // a copy of an operation without its outcome is a file of its own anyway
};

class UndoReattached : public UndoRun, public testing::WithParamInterface<TReattachCase> {};

TEST_P(UndoReattached, KnowsAFileAgainOnlyByItsSizeTimeAndContent)
{
    const TReattachCase &kase = GetParam();
    const std::string folder = kase.Copy ? CopyIntoSaveFolder() : Temp.Dir();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", NewYear2009);
    for (int i = 0; i < List.Count(); ++i) {
        TFileInfo &record = *List.Item(i);
        const int fd = ::open(record.FullPath().c_str(), O_RDONLY | O_CLOEXEC);
        record.HeadHash = TFileOps::HeadHash(fd);
        ::close(fd);
    }
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 2u);
    for (const TRunJournalEntry &entry : journal) {
        std::string bytes = ReadWholeFile(entry.NewPath);
        if (!kase.SameContent)
            bytes[0] = 'P';
        // Made beside it before it goes, so that the twin cannot take its inode number.
        const std::string twin = entry.NewPath + ".twin";
        std::ofstream(twin, std::ios::binary) << bytes;
        std::filesystem::last_write_time(twin, std::filesystem::last_write_time(entry.NewPath));
        std::filesystem::rename(twin, entry.NewPath);
    }
    std::vector<TRunJournalEntry> undone = journal;
    for (TRunJournalEntry &entry : undone)
        if (kase.OutcomeLost) {
            entry.Uncertain = true;
            entry.Result = {};
        }

    const TUndoResult result = Undo(undone);

    ExpectCounts(result, 2, kase.Succeeded, 2 - kase.Succeeded);
    EXPECT_EQ(result.Reattached, kase.Reattached);
    if (kase.SameContent) {
        EXPECT_EQ(FolderEntries(folder),
                  kase.Copy ? std::vector<std::string>{} : (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg"}));
    } else {
        for (const TRunJournalEntry &entry : journal)
            EXPECT_TRUE(Exists(entry.NewPath)) << entry.NewPath;
    }
}

const TReattachCase ReattachCases[] = {
    {"RenamedFiles", false, true, false, 2, 2},
    {"Copies", true, true, false, 2, 2},
    {"RenamedFilesWithOtherFirstBytes", false, false, false, 0, 0},
    {"CopiesWithOtherFirstBytes", true, false, false, 0, 0},
    {"RenamedFilesOutcomeLost", false, true, true, 2, 2},
    {"CopiesOutcomeLost", true, true, true, 2, 0},
    {"RenamedFilesWithOtherFirstBytesOutcomeLost", false, false, true, 0, 0},
    // Not the copy the run made: nothing of the run's to take back there, and it stays.
    {"CopiesWithOtherFirstBytesOutcomeLost", true, false, true, 2, 0},
};

INSTANTIATE_TEST_SUITE_P(, UndoReattached, testing::ValuesIn(ReattachCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// A rename whose outcome was lost, and a byte-identical twin with the same time put under
// the old name since: the photo under its new name is not taken for gone back, and the step
// stays for a later try instead of leaving the journal.
TEST_F(UndoRun, ARenameWithoutItsOutcomeIsNotSettledByATwinUnderItsOldName)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    TFileInfo &record = *List.Item(0);
    const int fd = ::open(record.FullPath().c_str(), O_RDONLY | O_CLOEXEC);
    record.HeadHash = TFileOps::HeadHash(fd);
    ::close(fd);
    std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 1u);
    journal[0].Uncertain = true;
    journal[0].Result = {};
    std::ofstream(journal[0].OldPath, std::ios::binary) << ReadWholeFile(journal[0].NewPath);
    std::filesystem::last_write_time(journal[0].OldPath, std::filesystem::last_write_time(journal[0].NewPath));

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 1, 0, 1);
    EXPECT_EQ(result.Remaining.size(), 1u);
    EXPECT_TRUE(Exists(journal[0].NewPath));
}

// An undo killed after it moved a photo back and before it marked the step: the next undo of
// the journal finds the photo back (the copy gone, its source in place) and counts it undone.
class UndoInPlaceOrCopy : public UndoRun, public testing::WithParamInterface<bool> {};

TEST_P(UndoInPlaceOrCopy, AStepDoneBeforeAKillIsFoundDone)
{
    const std::string folder = GetParam() ? CopyIntoSaveFolder() : Temp.Dir();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", NewYear2009);
    const std::vector<std::string> before = FolderEntries(Temp.Path());
    const std::vector<TRunJournalEntry> journal = Run();
    ASSERT_EQ(journal.size(), 2u);
    // The last step, as the killed undo did it.
    ExpectCounts(Undo({journal.back()}), 1, 1, 0);

    const TUndoResult result = Undo(journal);

    ExpectCounts(result, 2, 2, 0);
    EXPECT_TRUE(result.Remaining.empty());
    EXPECT_EQ(FolderEntries(Temp.Path()), before);
    if (GetParam()) {
        EXPECT_TRUE(FolderEntries(folder).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(, UndoInPlaceOrCopy, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Copy" : "Rename"; });

} // namespace
