// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameBatch.h"

#include "FaultyFileOps.h"
#include "FolderProbe.h"
#include "PendingRecord.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Runs whole batches on real files in a temporary folder and compares what is on disk, what the
// records say and what the undo journal holds. The fixture lists photos, and RunAll makes a plan,
// performs it and logs what the run reports for each step. Several suites repeat this in place and
// with a save folder, or with a file system spoiled beforehand. The last two tests do without the
// fixture: one checks the order in which the analysis hands over its results, the other a run
// spread over two threads.
const TDateTimeParts Sept2008 = {2008, 9, 11, 14, 5, 9, 0};  // 20080911.140509
const TDateTimeParts NewYear2009 = {2009, 1, 1, 0, 7, 3, 0}; // 20090101.000703

// Stands outside the fixture because the fault table's functions, which are given only the
// temporary folder, need it too. The returned path ends in a slash, since the tests append file
// names to it directly.
std::string MakeSaveFolder(const TempFolder &temp)
{
    std::filesystem::create_directories(temp.Path() / "save");
    return temp.Dir() + "save/";
}

// A listed photo as the analysis would leave it: a real file and a pending record.
class RenameRunFixture {
protected:
    RenameRunFixture() { List.SetDatePattern("YYYYMMDD.HHMMSS"); }

    // Writes the file before listing it, because the record carries the identity of the file as it
    // was when listed. Unless bytes are given, the content is "photo " and the original name, so a
    // test can still tell which photo it finds under a new name. The list owns the record
    // returned.
    TFileInfo *AddPhoto(const std::string &name, std::optional<TDateTimeParts> date, const std::string &bytes = "")
    {
        Temp.Write(name, bytes.empty() ? "photo " + name : bytes);
        return List.Item(AddRecord(Temp.Dir(), name, date));
    }

    // Lists a file without writing it, for tests that first set its time or content. The index
    // returned is that of the last record, which is the new one because records are appended.
    int AddRecord(const std::string &dir, const std::string &name, std::optional<TDateTimeParts> date)
    {
        List.AddRecord(NewPendingRecord(dir, name, date));
        return List.Count() - 1;
    }

    std::string SaveFolder() { return MakeSaveFolder(Temp); }

    // Makes the plan from the list as it stands at the call, so records and settings must be in
    // place before it. The logs are emptied first, so after a second call they describe the second
    // run only.
    TRunResult RunAll()
    {
        Messages.clear();
        Positions.clear();
        Moved.clear();
        return Batch.Perform(
            Batch.MakePlan(),
            {HandleEvents, Cancelled, [&](const TPlanStep &step, const TStepResult &result, int position, int total) {
                 // The source comes from the step, but the destination is read from the record
                 // after the run has updated it. A record left with its old path would therefore
                 // show up in Moved.
                 if (result.Outcome == TStepOutcome::soRenamed || result.Outcome == TStepOutcome::soCopied)
                     Moved.push_back(step.Source + " -> " + step.Record->FullPath());
                 // Logged for ignored and failed steps as well, so Messages and Positions have one
                 // entry for each step reported, while Moved has one only for files renamed or
                 // copied.
                 Messages.push_back(step.Record->NewFileName());
                 Positions.emplace_back(position, total);
             }});
    }

    TempFolder Temp;
    TFaultyFileOps Ops;
    // Declared after Ops and before List: the batch works through Ops, which tests go on changing
    // after this point, and List is bound to the batch's own list. Moving these members would bind
    // one of them to an object not yet constructed.
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
    // Left empty unless a test sets it, as is Cancelled; both are handed to Perform when RunAll is
    // called.
    std::function<void()> HandleEvents;
    std::function<bool()> Cancelled;
    std::vector<std::string> Messages;
    std::vector<std::pair<int, int>> Positions;
    std::vector<std::string> Moved;
};

// The shared fixture does not derive from testing::Test itself, so that it can be combined with
// either Test or TestWithParam without a second copy of that base.
class RenameRun : public RenameRunFixture, public testing::Test {};

// The numbers are given in the order total, succeeded, ignored, failed.
void ExpectCounts(const TRunResult &result, int total, int succeeded, int ignored, int failed)
{
    EXPECT_EQ(result.Total, total);
    EXPECT_EQ(result.Succeeded, succeeded);
    EXPECT_EQ(result.Ignored, ignored);
    EXPECT_EQ(result.Failed, failed);
}

TEST_F(RenameRun, RenamesEachFileInPlaceAndMakesItsRecordDescribeIt)
{
    TFileInfo *first = AddPhoto("IMG_0001.jpg", Sept2008);
    TFileInfo *second = AddPhoto("IMG_0002.JPG", Sept2008);
    Temp.Write("IMG_0003.jpg", "photo IMG_0003.jpg");
    // Set before the photo is listed, so that the record's identity already has this time; the
    // journal entry at the end must show the same seconds in nanoseconds.
    SetMTime(Temp.Dir() + "IMG_0003.jpg", 1230768423, 0);
    TFileInfo *third = List.Item(AddRecord(Temp.Dir(), "IMG_0003.jpg", NewYear2009));

    const TRunResult result = RunAll();

    ExpectCounts(result, 3, 3, 0, 0);
    EXPECT_FALSE(result.Cancelled);
    // The first two photos share one second: the first listed takes the plain name and the second
    // the counter (0002). The extension keeps its capitals.
    EXPECT_EQ(FolderEntries(Temp.Path()),
              (std::vector<std::string>{"20080911.140509(0002).JPG", "20080911.140509.jpg", "20090101.000703.jpg"}));
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "20080911.140509(0002).JPG"), "photo IMG_0002.JPG");
    for (TFileInfo *record : {first, second, third}) {
        EXPECT_EQ(record->Status, TFileStatus::fsDone);
        EXPECT_EQ(record->Dir, Temp.Dir());
        EXPECT_EQ(record->BaseName, record->NewBaseName);
    }
    EXPECT_EQ(Moved, (std::vector<std::string>{
                         Temp.Dir() + "IMG_0001.jpg -> " + Temp.Dir() + "20080911.140509.jpg",
                         Temp.Dir() + "IMG_0002.JPG -> " + Temp.Dir() + "20080911.140509(0002).JPG",
                         Temp.Dir() + "IMG_0003.jpg -> " + Temp.Dir() + "20090101.000703.jpg",
                     }));
    EXPECT_EQ(Messages,
              (std::vector<std::string>{"20080911.140509.jpg", "20080911.140509(0002).JPG", "20090101.000703.jpg"}));
    EXPECT_EQ(Positions, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    ASSERT_EQ(Batch.UndoJournal().size(), 3u);
    // Entries follow the order of the steps, so index 2 is the third photo, the one with the known
    // time.
    const TRunJournalEntry &entry = Batch.UndoJournal()[2];
    EXPECT_EQ(entry.Operation, TRunOperation::roRename);
    EXPECT_EQ(entry.OldPath, Temp.Dir() + "IMG_0003.jpg");
    EXPECT_EQ(entry.NewPath, Temp.Dir() + "20090101.000703.jpg");
    EXPECT_EQ(entry.Result.Size, std::string("photo IMG_0003.jpg").size());
    EXPECT_EQ(entry.Result.MTimeNs, 1230768423LL * 1000000000);
}

TEST_F(RenameRun, ANewPathDifferingOnlyInLetterCaseIsIgnored)
{
    List.SetDatePattern("");
    // With an empty date pattern the prefix alone makes the name, so the new name is IMG_0001.jpg
    // against img_0001.jpg on disk.
    List.SetPrefix("IMG_0001");
    TFileInfo *record = AddPhoto("img_0001.jpg", Sept2008);

    const TRunResult result = RunAll();

    ExpectCounts(result, 1, 0, 1, 0);
    EXPECT_EQ(record->Status, TFileStatus::fsDone);
    EXPECT_EQ(FolderEntries(Temp.Path()), std::vector<std::string>{"img_0001.jpg"});
    EXPECT_TRUE(Batch.UndoJournal().empty());
    // The step still reports the name it worked out, although the file keeps its lower-case one.
    EXPECT_EQ(Messages, std::vector<std::string>{"IMG_0001.jpg"});
}

class RenameRunInPlaceOrCopy : public RenameRunFixture, public testing::TestWithParam<bool> {
protected:
    bool Copying() const { return GetParam(); }
    // The folder the new names go into.
    std::string TargetFolder()
    {
        // With a save folder this also changes the list's settings, so it has to be called before
        // RunAll.
        if (!Copying())
            return Temp.Dir();
        List.SetSaveDir(SaveFolder());
        return List.GetSaveDir();
    }
};

TEST_P(RenameRunInPlaceOrCopy, ATakenNewNameFailsAndBothFilesStayByteIdentical)
{
    const std::string target = TargetFolder();
    TFileInfo *record = AddPhoto("IMG_0001.jpg", Sept2008);
    // This file is not in the list, so the plan gives out the name without a counter and the clash
    // is met only when the step is carried out.
    std::ofstream(target + "20080911.140509.jpg") << "someone else's photo";

    const TRunResult result = RunAll();

    ExpectCounts(result, 1, 0, 0, 1);
    EXPECT_EQ(record->Status, TFileStatus::fsFailed);
    EXPECT_EQ(record->Failure.Reason, TFailReason::frTargetExists);
    EXPECT_EQ(record->FullPath(), Temp.Dir() + "IMG_0001.jpg");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0001.jpg"), "photo IMG_0001.jpg");
    EXPECT_EQ(ReadWholeFile(target + "20080911.140509.jpg"), "someone else's photo");
    EXPECT_TRUE(Moved.empty());
    EXPECT_EQ(Messages, std::vector<std::string>{"20080911.140509.jpg"});
}

TEST_P(RenameRunInPlaceOrCopy, ASecondRunWithTheSameSettingsIgnoresEveryRecord)
{
    // Called for its effect on the list alone; the folder it returns is not needed here.
    TargetFolder();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0002.jpg", std::nullopt);
    AddPhoto("IMG_0003.jpg", NewYear2009);
    // The undated photo makes the difference: in place it already has its name and is ignored,
    // giving 2 and 1, while with a save folder it is copied like the others, giving 3 and 0.
    ExpectCounts(RunAll(), 3, Copying() ? 3 : 2, Copying() ? 0 : 1, 0);

    const TRunResult second = RunAll();

    ExpectCounts(second, 3, 0, 3, 0);
}

// FAT through FUSE gives a file renamed onto a placeholder, or a copy it would not set the time
// of, the time of the run: the run gives each its own time back, and the journal records that.
TEST_P(RenameRunInPlaceOrCopy, OnFatThroughFuseEveryFileKeepsItsTime)
{
    const std::string target = TargetFolder();
    Temp.Write("IMG_0001.jpg", "photo");
    // 400 days back, so that the photo's own time cannot be mistaken for the time of the run.
    const auto shot = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(Temp.Dir() + "IMG_0001.jpg", shot);
    // Listed only after the time was set; this is the value the journal must repeat once the file
    // has moved.
    const std::int64_t analysed = List.Item(AddRecord(Temp.Dir(), "IMG_0001.jpg", Sept2008))->Identity.MTimeNs;
    Ops.LikeFatThroughFuse();
    Ops.StampsMovedFiles = true;

    ExpectCounts(RunAll(), 1, 1, 0, 0);

    EXPECT_EQ(std::filesystem::last_write_time(target + "20080911.140509.jpg"), shot);
    EXPECT_EQ(Batch.UndoJournal().at(0).Result.MTimeNs, analysed);
}

// A copy killed where the file system has no unnamed files left its hidden temporary: the
// next copy into that folder clears it, but never one that another copy still writes.
TEST_F(RenameRun, ACopyClearsTheTemporariesKilledCopiesLeftButNoneInUse)
{
    List.SetSaveDir(SaveFolder());
    AddPhoto("IMG_0001.jpg", Sept2008);
    const std::string left = Temp.Write("save/.quillmark-copy-Ab3dE9", "half a photo");
    const std::string busy = Temp.Write("save/.quillmark-copy-Zz9yY8", "a copy under way");
    const int writer = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    // A flock belongs to the open file description, not to the process, so this lock counts
    // against the run's own attempt even though both happen in one process. The other temporary
    // has no lock and is therefore taken as left over.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    ExpectCounts(RunAll(), 1, 1, 0, 0);
    ::close(writer);

    // The unlocked temporary is gone, the locked one remains, and the copy itself left no
    // temporary of its own.
    EXPECT_EQ(FolderEntries(Temp.Dir() + "save"),
              (std::vector<std::string>{".quillmark-copy-Zz9yY8", "20080911.140509.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(, RenameRunInPlaceOrCopy, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "IntoSaveFolder" : "InPlace"); });

// One combination of photo and naming rule, with the name, status and reason the run must end
// with.
struct NoFileDateCase {
    const char *Name;
    // Whether the photo has a shooting date.
    bool Dated;
    // Whether the naming rule turns to the file date for photos without a shooting date; otherwise
    // they keep their names.
    bool UseFileDate;
    const char *Expected; // the file's name after the run
    TFileStatus Status;
    TFailReason Reason;
};

void PrintTo(const NoFileDateCase &row, std::ostream *out)
{
    *out << row.Name;
}

class RenameRunWithoutFileDate : public RenameRunFixture, public testing::TestWithParam<NoFileDateCase> {};

// A photo listed without a file date (its modification time lies outside 1980-2107) is named
// as any other, unless the naming rule asks for the file date it does not have.
TEST_P(RenameRunWithoutFileDate, FailsOnlyWhenTheNameNeedsTheFileDate)
{
    const NoFileDateCase &row = GetParam();
    TFileInfo *record = AddPhoto("IMG_0001.jpg", row.Dated ? std::optional(Sept2008) : std::nullopt);
    // The file on disk has an ordinary time, so the missing file date is made by changing the
    // record after it was listed.
    record->HasFileDate = false;
    record->FileDate = 0;
    List.SetNoExifChoice(row.UseFileDate ? TNoExifChoice::ncFileDate : TNoExifChoice::ncKeepName);

    const TRunResult result = RunAll();

    EXPECT_EQ(FolderEntries(Temp.Path()), std::vector<std::string>{row.Expected});
    EXPECT_EQ(record->Status, row.Status);
    EXPECT_EQ(record->Failure.Reason, row.Reason);
    EXPECT_EQ(result.Failed, row.Status == TFileStatus::fsFailed ? 1 : 0);
    EXPECT_EQ(record->FullPath(), Temp.Dir() + row.Expected);
}

// Only the last row fails, where both dates are missing and the rule asks for one. The second row
// shows that the file date is not consulted while there is a shooting date.
INSTANTIATE_TEST_SUITE_P(
    Rows, RenameRunWithoutFileDate,
    testing::Values(NoFileDateCase{"ShootingDateNamesIt", true, false, "20080911.140509.jpg", TFileStatus::fsDone,
                                   TFailReason::frNone},
                    NoFileDateCase{"ShootingDateNamesItWhenTheFileDateIsChosen", true, true, "20080911.140509.jpg",
                                   TFileStatus::fsDone, TFailReason::frNone},
                    NoFileDateCase{"NoShootingDateKeepsItsName", false, false, "IMG_0001.jpg", TFileStatus::fsDone,
                                   TFailReason::frNone},
                    NoFileDateCase{"NoShootingDateFailsWhenTheFileDateIsChosen", false, true, "IMG_0001.jpg",
                                   TFileStatus::fsFailed, TFailReason::frNoFileDate}),
    [](const testing::TestParamInfo<NoFileDateCase> &info) { return std::string(info.param.Name); });

// Under "忽略不处理" a photo without a shooting date keeps its name: nothing to do in place,
// a plain copy with a save folder.
TEST_F(RenameRun, APhotoWithoutDateKeepsItsNameInPlaceAndIsCopiedUnderItIntoTheSaveFolder)
{
    Temp.Write("IMG_0001.jpg", "photo IMG_0001.jpg");
    // The half second shows whether a copy keeps the nanoseconds and not just whole seconds.
    SetMTime(Temp.Dir() + "IMG_0001.jpg", 1221141909, 500000000);
    TFileInfo *record = List.Item(AddRecord(Temp.Dir(), "IMG_0001.jpg", std::nullopt));
    ExpectCounts(RunAll(), 1, 0, 1, 0);
    EXPECT_EQ(record->Status, TFileStatus::fsDone);

    const std::string source = Temp.Dir() + "IMG_0001.jpg";
    // The record is already done from the first run, yet with a save folder set it is planned
    // again, now as a copy.
    List.SetSaveDir(SaveFolder());
    const TRunResult result = RunAll();

    ExpectCounts(result, 1, 1, 0, 0);
    const std::string copy = List.GetSaveDir() + "IMG_0001.jpg";
    // After a copy the record describes the new file, and the source stays where it was.
    EXPECT_EQ(record->FullPath(), copy);
    EXPECT_EQ(ReadWholeFile(copy), "photo IMG_0001.jpg");
    EXPECT_EQ(ReadWholeFile(source), "photo IMG_0001.jpg");
    EXPECT_EQ(StatOf(copy).st_mtim.tv_sec, 1221141909);
    EXPECT_EQ(StatOf(copy).st_mtim.tv_nsec, 500000000);
    const std::vector<TRunJournalEntry> &journal = Batch.UndoJournal();
    // The first run moved nothing and so left nothing to undo; the single entry is the copy.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].Operation, TRunOperation::roCopy);
    EXPECT_EQ(journal[0].OldPath, source);
    EXPECT_EQ(journal[0].NewPath, copy);
    EXPECT_EQ(journal[0].Result.MTimeNs, 1221141909500000000LL);
}

// The first record's new name is the second record's current name: it fails while that file
// is there, the second moves away, and the next run renames the first.
TEST_F(RenameRun, AChainOfNamesFailsFirstAndSucceedsOnTheNextRun)
{
    TFileInfo *first = AddPhoto("IMG_0001.jpg", Sept2008);
    TFileInfo *second = AddPhoto("20080911.140509.jpg", NewYear2009);

    // Steps follow the list's order: the first photo meets the second's file and fails, then the
    // second moves away and frees the name.
    ExpectCounts(RunAll(), 2, 1, 0, 1);
    EXPECT_EQ(first->Status, TFileStatus::fsFailed);
    EXPECT_EQ(second->FullPath(), Temp.Dir() + "20090101.000703.jpg");

    // The failed record is tried again and now succeeds, while the second already has its name and
    // is ignored.
    ExpectCounts(RunAll(), 2, 1, 1, 0);
    EXPECT_EQ(first->FullPath(), Temp.Dir() + "20080911.140509.jpg");
    EXPECT_EQ(ReadWholeFile(first->FullPath()), "photo IMG_0001.jpg");
    // The content still carries the second photo's original name, which proves that neither file
    // was written over the other.
    EXPECT_EQ(ReadWholeFile(second->FullPath()), "photo 20080911.140509.jpg");
}

TEST_F(RenameRun, CancelAfterThreeOfTenKeepsTheFullTotalAndLeavesTheRestPending)
{
    // Photos 1, 4 and 7 have no date, so the three steps before the stop are a rename, an ignored
    // photo and another rename.
    for (int i = 0; i < 10; ++i)
        AddPhoto("IMG_000" + std::to_string(i) + ".jpg", i % 3 == 1 ? std::nullopt : std::optional(Sept2008));
    // Positions gains one entry for each step reported, so this turns true as soon as the third
    // has been.
    Cancelled = [&] { return Positions.size() == 3; };

    const TRunResult result = RunAll();

    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Total, 10);
    // Ignored steps count towards the three; the seven photos never reached appear in Total but in
    // none of the other counts.
    EXPECT_EQ(result.Succeeded + result.Ignored + result.Failed, 3);
    for (int i = 3; i < 10; ++i) {
        EXPECT_EQ(List.Item(i)->Status, TFileStatus::fsPending) << i;
        EXPECT_TRUE(Exists(List.Item(i)->FullPath())) << i;
    }
}

TEST_F(RenameRun, RecordsAddedWhileTheRunHandlesEventsWaitForTheNextRun)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    HandleEvents = [&] {
        // The handler may be called more than once, and this guard lets it add a single record.
        if (List.Count() == 1) {
            Temp.Write("IMG_0002.jpg", "late photo");
            AddRecord(Temp.Dir(), "IMG_0002.jpg", NewYear2009);
        }
    };

    // The plan was made before the handler first ran, so the total stays at 1 although the list
    // now holds two records.
    ExpectCounts(RunAll(), 1, 1, 0, 0);
    EXPECT_EQ(List.Item(1)->Status, TFileStatus::fsPending);
    EXPECT_TRUE(Exists(Temp.Dir() + "IMG_0002.jpg"));
}

struct TFaultCase {
    const char *Name;
    // Spoils the file system for the one listed photo, at Temp.Dir() + "IMG_0001.jpg".
    std::function<void(TempFolder &, TFileInfoList &, TFaultyFileOps &)> Spoil;
    // False for the rows that delete the photo themselves, where there is no source left to
    // compare.
    bool SourceRemains;
};

void PrintTo(const TFaultCase &fault, std::ostream *out)
{
    *out << fault.Name;
}

class RenameRunFault : public RenameRunFixture, public testing::TestWithParam<TFaultCase> {};

TEST_P(RenameRunFault, FailsTheRecordAndLeavesNothingNewBehind)
{
    // 5000 bytes leave room for a copy to break off partway, as in the row that stops after 1000.
    TFileInfo *record = AddPhoto("IMG_0001.jpg", Sept2008, std::string(5000, 'p'));
    GetParam().Spoil(Temp, List, Ops);
    // Taken after the spoiling, so that a save folder made or a photo deleted by the row is not
    // put down to the run.
    const std::vector<std::string> before = FolderEntries(Temp.Path());

    const TRunResult result = RunAll();

    ExpectCounts(result, 1, 0, 0, 1);
    EXPECT_EQ(record->Status, TFileStatus::fsFailed);
    EXPECT_TRUE(record->Failure.Failed());
    EXPECT_EQ(record->FullPath(), Temp.Dir() + "IMG_0001.jpg");
    EXPECT_EQ(FolderEntries(Temp.Path()), before);
    // Only some rows make a save folder. Where there is one it must be empty, so a copy that
    // failed midway has left neither a partial photo nor a temporary.
    if (std::filesystem::is_directory(Temp.Path() / "save")) {
        EXPECT_TRUE(FolderEntries(Temp.Dir() + "save").empty());
    }
    if (GetParam().SourceRemains) {
        EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0001.jpg"), std::string(5000, 'p'));
    }
    EXPECT_TRUE(Batch.UndoJournal().empty());
    // Built from the record because the rows with a long prefix change the new name.
    EXPECT_EQ(Messages, std::vector<std::string>{record->NewBaseName + ".jpg"});
}

// Each row spoils one thing after the photo was listed and before the plan is made. Those that
// need a copy set the save folder themselves; the others rename in place.
const TFaultCase FaultCases[] = {
    {"SourceDeletedInPlace",
     [](TempFolder &temp, TFileInfoList &, TFaultyFileOps &) { std::filesystem::remove(temp.Path() / "IMG_0001.jpg"); },
     false},
    {"SourceDeletedBeforeCopy",
     [](TempFolder &temp, TFileInfoList &list, TFaultyFileOps &) {
         list.SetSaveDir(MakeSaveFolder(temp));
         std::filesystem::remove(temp.Path() / "IMG_0001.jpg");
     },
     false},
    {"SaveFolderMissing",
     [](TempFolder &temp, TFileInfoList &list, TFaultyFileOps &) { list.SetSaveDir(temp.Dir() + "gone/"); }, true},
    {"SaveFolderIsAFile",
     [](TempFolder &temp, TFileInfoList &list, TFaultyFileOps &) {
         temp.Write("notafolder", "");
         list.SetSaveDir(temp.Dir() + "notafolder/");
     },
     true},
    {"DiskFullMidwayThroughCopy",
     [](TempFolder &temp, TFileInfoList &list, TFaultyFileOps &ops) {
         list.SetSaveDir(MakeSaveFolder(temp));
         // The copy is cut off after 1000 of the photo's 5000 bytes.
         ops.FailAfterBytes = 1000;
     },
     true},
    {"NameTooLongInPlace",
     [](TempFolder &, TFileInfoList &list, TFaultyFileOps &) { list.SetPrefix(std::string(300, 'x')); }, true},
    {"NameTooLongForCopy",
     [](TempFolder &temp, TFileInfoList &list, TFaultyFileOps &) {
         list.SetSaveDir(MakeSaveFolder(temp));
         // 300 characters exceed the 255 bytes that Linux file systems commonly allow for one
         // name, so no file can be made under it.
         list.SetPrefix(std::string(300, 'x'));
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(, RenameRunFault, testing::ValuesIn(FaultCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// The analysis hands its results over in the paths' order while the other cores go on: each
// path once, with its own outcome, whichever thread built it. Enough paths that every core
// takes part.
TEST(AnalyseInOrder, HandsEveryResultOverOnceInThePathsOrder)
{
    TempFolder temp;
    std::vector<std::string> paths;
    std::vector<int> expected;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "IMG_" + std::to_string(i);
        // The three kinds take turns, so neighbouring paths need different amounts of work and may
        // well be finished out of order.
        switch (i % 3) {
        case 0: // a JPEG without EXIF data: read, listed
            paths.push_back(temp.Write(name + ".jpg", std::string("\xFF\xD8\xFF\xD9", 4)));
            expected.push_back(1);
            break;
        case 1: // not a photo
            paths.push_back(temp.Write(name + ".txt", "text"));
            expected.push_back(0);
            break;
        default: // gone since the scan
            paths.push_back(temp.Dir() + name + ".jpg");
            expected.push_back(-1);
        }
    }
    std::vector<std::size_t> order;
    int lastProgress = 0;
    TRenameBatch::AnalyseInOrder(
        paths, [&](int done, int) { lastProgress = done; },
        [&](std::size_t index, TRenameBatch::TAnalysis &result) {
            // Neither this vector nor the progress value is locked, so the test counts on the
            // results being handed over one at a time.
            order.push_back(index);
            EXPECT_EQ(result.Outcome, expected[index]) << paths[index];
            // A record comes only with outcome 1; for a file that is no photo or is gone the
            // pointer is null.
            EXPECT_EQ(result.Record != nullptr, expected[index] == 1) << paths[index];
            if (result.Record) {
                EXPECT_EQ(result.Record->FullPath(), paths[index]);
            }
        });
    ASSERT_EQ(order.size(), paths.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(lastProgress, 600);
}

// A single run renames folder by folder on two threads. Each folder here holds a chain (the
// first photo's new name is the second's current name), a photo changed since its analysis
// and a photo whose new name a foreign file bears: every outcome is the plan's order's, every
// step is reported once and in order, and no file is replaced.
TEST(SingleRun, RenamesFolderByFolderOnTwoThreadsWithTheOutcomesOfThePlansOrder)
{
    TempFolder temp;
    TFileOps ops;
    TRenameBatch batch(ops);
    batch.SetSingleRun(true);
    TFileInfoList &list = batch.List();
    list.SetDatePattern("YYYYMMDD.HHMMSS");
    constexpr int kFolders = 6, kPhotos = 40;
    // Where a photo must be after the run and with which bytes, beside the outcome of its step.
    // The entries stand in the order of the list, so one index serves the outcomes, the positions
    // and the records.
    struct TExpected {
        std::string Bytes, Path;
        TStepOutcome Outcome;
    };
    std::vector<TExpected> expected;
    for (int f = 0; f < kFolders; ++f) {
        const std::string dir = temp.Dir() + "f" + std::to_string(f) + "/";
        std::filesystem::create_directories(dir);
        // Each folder's photos have dates of their own, so the names of two folders never meet.
        const auto dateOf = [f](int p) { return TDateTimeParts{2010 + f, 1, 1 + p / 24, p % 24, 0, 0, 0}; };
        // Works out a photo's new name from its date. Photo 39 of the first folder, for example,
        // is dated 2 January 2010 at 15:00 and becomes 20100102.150000.
        const auto nameOf = [&](int p) {
            TDateTime date = 0;
            TryEncodeDateTime(dateOf(p), date);
            return FormatDateTime("YYYYMMDD.HHMMSS", date);
        };
        for (int p = 0; p < kPhotos; ++p) {
            // Photo 1 bears photo 0's new name; photo 2 is written to after its analysis;
            // photo 3's new name is a foreign file's.
            const std::string name = p == 1 ? nameOf(0) + ".jpg" : "IMG_" + std::to_string(p) + ".jpg";
            const std::string bytes = "f" + std::to_string(f) + " photo " + std::to_string(p);
            temp.Write("f" + std::to_string(f) + "/" + name, bytes);
            list.AddRecord(NewPendingRecord(dir, name, dateOf(p)));
            // Written over after the record took the file's identity. The added text also changes
            // the size, so the difference shows even if both writes fall within the same clock
            // tick.
            if (p == 2)
                temp.Write("f" + std::to_string(f) + "/" + name, bytes + " changed");
            if (p == 3)
                temp.Write("f" + std::to_string(f) + "/" + nameOf(p) + ".jpg", "foreign");
            // Photo 0 stays because photo 1 still has its name when its turn comes. Photo 1 itself
            // moves on afterwards, so the outcomes come out this way only if a folder's steps keep
            // their order.
            const bool stays = p == 0 || p == 2 || p == 3;
            expected.push_back({p == 2 ? bytes + " changed" : bytes, dir + (stays ? name : nameOf(p) + ".jpg"),
                                stays ? TStepOutcome::soFailed : TStepOutcome::soRenamed});
        }
    }

    std::vector<TStepOutcome> outcomes;
    std::vector<int> positions;
    const TRunResult result = batch.Perform(
        batch.MakePlan(), {nullptr, nullptr, [&](const TPlanStep &, const TStepResult &step, int position, int) {
                               outcomes.push_back(step.Outcome);
                               positions.push_back(position);
                           }});

    // Has to stop the test on a mismatch, since the loop below indexes by the expected size.
    ASSERT_EQ(outcomes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Positions must run from 1 without gaps across folders, whichever thread did the step.
        EXPECT_EQ(positions[i], static_cast<int>(i + 1));
        EXPECT_EQ(outcomes[i], expected[i].Outcome) << i;
        EXPECT_EQ(ReadWholeFile(expected[i].Path), expected[i].Bytes) << i;
        EXPECT_EQ(list.Item(static_cast<int>(i))->FullPath(), expected[i].Path) << i;
    }
    // Photos 0, 2 and 3 of each folder fail, which makes 18 of the 240 steps.
    EXPECT_EQ(result.Failed, 3 * kFolders);
    // Each folder ends with its 40 photos and the one foreign file, so nothing was lost, replaced
    // or left behind.
    for (int f = 0; f < kFolders; ++f)
        EXPECT_EQ(FolderEntries(temp.Path() / ("f" + std::to_string(f))).size(), std::size_t(kPhotos + 1)) << f;
}

} // namespace
