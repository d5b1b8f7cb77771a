#include "model/TUndoRun.h"

#include "FolderProbe.h"
#include "PendingRecord.h"
#include "TempFolder.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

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
        TRenameRun run(List, Ops, {});
        return run.Execute().Journal;
    }

    TUndoResult Undo(std::vector<TRunJournalEntry> journal)
    {
        Undone.clear();
        Messages.clear();
        TUndoRun undo(std::move(journal), Ops,
                      {nullptr, Cancelled,
                       [&](const TRunJournalEntry &entry, int error) { Undone.emplace_back(entry.NewPath, error); },
                       [&](const std::string &message, int position, int total) {
                           Messages.push_back(message + " " + std::to_string(position) + "/" + std::to_string(total));
                       }});
        return undo.Execute();
    }

    TempFolder Temp;
    TFileInfoList List;
    TFileOps Ops;
    std::function<bool()> Cancelled;
    std::vector<std::pair<std::string, int>> Undone;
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
    EXPECT_EQ(result.SummaryText(), "撤销已经完成，一共是3个，其中成功3个，失败0个。");
    EXPECT_EQ(FolderEntries(Temp.Path()), before);
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0002.JPG"), "photo IMG_0002.JPG");
    // From the last operation to the first.
    EXPECT_EQ(Undone, (std::vector<std::pair<std::string, int>>{{Temp.Dir() + "20090101.000703.jpg", 0},
                                                                 {Temp.Dir() + "20080911.140509(0002).JPG", 0},
                                                                 {Temp.Dir() + "20080911.140509.jpg", 0}}));
    EXPECT_EQ(Messages, (std::vector<std::string>{"正在撤销改名，请稍候......IMG_0003.jpg 1/3",
                                                  "正在撤销改名，请稍候......IMG_0002.JPG 2/3",
                                                  "正在撤销改名，请稍候......IMG_0001.jpg 3/3"}));

    ExpectCounts(Undo(result.Remaining), 0, 0, 0);
    // The same journal once more finds nothing where the run put it and moves nothing.
    const TUndoResult again = Undo(journal);
    ExpectCounts(again, 3, 0, 3);
    EXPECT_EQ(again.Remaining.size(), 3u);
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
    EXPECT_EQ(Undone.back(), std::make_pair(changed, TUndoRun::CopyChanged));
    EXPECT_EQ(TUndoRun::ErrorText(TUndoRun::CopyChanged), "文件在改名后已被修改");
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
    EXPECT_EQ(Undone[1], std::make_pair(Temp.Dir() + "20090101.000703.jpg", EEXIST));
    EXPECT_EQ(TUndoRun::ErrorText(EEXIST), "目标文件已存在");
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
    List.SetUseFileDate(true);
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

} // namespace
