// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRenameBatch.h"

#include "ChildProcess.h"
#include "FaultyFileOps.h"
#include "FolderProbe.h"
#include "PendingRecord.h"
#include "PhotoContainers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

const TDateTimeParts Sept2008 = {2008, 9, 11, 14, 5, 9, 0}; // 20080911.140509
const TDateTimeParts Jan2009 = {2009, 1, 1, 0, 7, 3, 0};    // 20090101.000703

using Names = std::vector<std::string>;

// A folder of photos and the files that travel with them, listed through the batch as the
// analysis hands them over.
class GroupFixture {
protected:
    GroupFixture() { Batch.List().SetDatePattern("YYYYMMDD.HHMMSS"); }

    // Writes the file (its name as its content) and lists it, dated or not.
    bool AddPhoto(const std::string &name, std::optional<TDateTimeParts> date)
    {
        Temp.Write(name, name);
        return Batch.Add(NewPendingRecord(Temp.Dir(), name, date));
    }
    void AddFile(const std::string &name) { Temp.Write(name, name); }

    TRunResult RunAll() { return Batch.Perform(Batch.MakePlan(), {nullptr, Cancelled, nullptr}); }
    // Whether each file still bears its name and content: nothing moved.
    void ExpectUntouched(const Names &names)
    {
        EXPECT_EQ(FolderEntries(Temp.Dir()), names);
        for (const std::string &name : names)
            EXPECT_EQ(ReadWholeFile(Temp.Dir() + name), name) << name;
    }

    TempFolder Temp;
    TFaultyFileOps Ops;
    TRenameBatch Batch{Ops};
    std::function<bool()> Cancelled;
};

class CompanionGroup : public GroupFixture, public testing::Test {};

TEST_F(CompanionGroup, RawAndJpegOfOneStemAreOneRowNamedAfterTheFirstDateWhateverTheirOrder)
{
    // The RAW comes first and alone has a shooting date; the JPEG, first in the group's order,
    // takes the row and the group keeps the RAW's date. Another group arrives JPEG first.
    EXPECT_TRUE(AddPhoto("IMG_0001.CR2", Sept2008));
    EXPECT_TRUE(AddPhoto("img_0001.jpg", std::nullopt));
    EXPECT_TRUE(AddPhoto("IMG_0002.jpg", Jan2009));
    EXPECT_TRUE(AddPhoto("IMG_0002.heic", Jan2009));
    EXPECT_TRUE(AddPhoto("IMG_0002.nef", std::nullopt));
    // The same RAW once more (a folder named twice) takes no place of its own.
    EXPECT_FALSE(Batch.Add(NewPendingRecord(Temp.Dir(), "IMG_0001.CR2", Sept2008)));
    // A video without a photo of its stem is a record alone, and no sidecar of itself.
    EXPECT_TRUE(AddPhoto("MVI_0003.MOV", std::nullopt));

    TFileInfoList &list = Batch.List();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Item(2)->Companions.empty());
    TFileInfo *first = list.Item(0);
    EXPECT_EQ(first->BaseName + first->Ext, "img_0001.jpg");
    ASSERT_EQ(first->Companions.size(), 1u);
    EXPECT_EQ(first->Companions[0].Name, "IMG_0001.CR2");
    TFileInfo *second = list.Item(1);
    ASSERT_EQ(second->Companions.size(), 2u);
    EXPECT_EQ(second->Companions[0].Name, "IMG_0002.heic");
    EXPECT_EQ(second->Companions[1].Name, "IMG_0002.nef");

    const TRunResult result = RunAll();
    EXPECT_EQ(result.Succeeded, 2);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(FolderEntries(Temp.Dir()), (Names{"20080911.140509.CR2", "20080911.140509.jpg", "20090101.000703.heic",
                                                "20090101.000703.jpg", "20090101.000703.nef", "MVI_0003.MOV"}));
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "20080911.140509.CR2"), "IMG_0001.CR2");
    EXPECT_EQ(first->Companions[0].Name, "20080911.140509.CR2");
}

struct TSidecarCase {
    const char *Name;
    const char *Sidecar;
    const char *Renamed; // empty: left where it is
};

void PrintTo(const TSidecarCase &sidecar, std::ostream *out)
{
    *out << sidecar.Name;
}

class SidecarStyle : public GroupFixture, public testing::TestWithParam<TSidecarCase> {};

TEST_P(SidecarStyle, FollowsItsPhotoUnderTheNewStemOrStays)
{
    const TSidecarCase &sidecar = GetParam();
    AddFile(sidecar.Sidecar);
    AddPhoto("IMG_0001.JPG", Sept2008);
    AddPhoto("IMG_0001.DNG", Sept2008);

    EXPECT_EQ(RunAll().Succeeded, 1);

    Names expected{"20080911.140509.DNG", "20080911.140509.JPG"};
    expected.push_back(*sidecar.Renamed ? sidecar.Renamed : sidecar.Sidecar);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(Temp.Dir()), expected);
    if (*sidecar.Renamed) {
        EXPECT_EQ(ReadWholeFile(Temp.Dir() + sidecar.Renamed), sidecar.Sidecar);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Companions, SidecarStyle,
    testing::Values(TSidecarCase{"StemXmp", "IMG_0001.xmp", "20080911.140509.xmp"},
                    TSidecarCase{"StemExtXmp", "IMG_0001.DNG.xmp", "20080911.140509.DNG.xmp"},
                    TSidecarCase{"OtherCaseStemExtXmp", "img_0001.jpg.XMP", "20080911.140509.jpg.XMP"},
                    TSidecarCase{"Thumbnail", "IMG_0001.THM", "20080911.140509.THM"},
                    TSidecarCase{"PhotosEdits", "IMG_0001.aae", "20080911.140509.aae"},
                    TSidecarCase{"LivePhotoMov", "IMG_0001.MOV", "20080911.140509.MOV"},
                    TSidecarCase{"LivePhotoMp4", "IMG_0001.mp4", "20080911.140509.mp4"},
                    TSidecarCase{"LongerStem", "IMG_00010.xmp", ""}, TSidecarCase{"OtherExtension", "IMG_0001.txt", ""},
                    TSidecarCase{"XmpOfNoPhotoExtension", "IMG_0001.txt.xmp", ""}),
    [](const testing::TestParamInfo<TSidecarCase> &info) { return std::string(info.param.Name); });

// A photo whose group moves to a new lead leaves the list and comes back at its end: the
// counters the list shows must be the run's, which numbers only the records listed.
struct TArrivalCase {
    const char *Name;
    TNoExifChoice Choice;
    std::vector<std::pair<std::string, std::optional<TDateTimeParts>>> Photos;
    Names Shown; // the list's new names once all are listed, in list order
    // A record listed after one it precedes in shooting order (time, then name) is numbered
    // in list order until the list's names are rebuilt, as the window does when its adding ends.
    bool RebuiltAfterAdding = false;
};

void PrintTo(const TArrivalCase &arrival, std::ostream *out)
{
    *out << arrival.Name;
}

class GroupArrival : public GroupFixture, public testing::TestWithParam<TArrivalCase> {};

TEST_P(GroupArrival, ListShowsTheCountersTheRunGives)
{
    const TArrivalCase &arrival = GetParam();
    Batch.List().SetNoExifChoice(arrival.Choice);
    for (const auto &[name, date] : arrival.Photos)
        AddPhoto(name, date);
    if (arrival.RebuiltAfterAdding)
        Batch.List().RebuildNames();
    const auto shown = [this] {
        Names names;
        for (int i = 0; i < Batch.List().Count(); ++i)
            names.push_back(Batch.List().Item(i)->NewFileName());
        return names;
    };
    EXPECT_EQ(shown(), arrival.Shown);
    Batch.MakePlan();
    EXPECT_EQ(shown(), arrival.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, GroupArrival,
    testing::Values(
        // The folder's order: the RAW first, then its JPEG, which takes the group's row.
        TArrivalCase{"RawBeforeItsJpegThenAPhotoOfTheSameSecond",
                     TNoExifChoice::ncKeepName,
                     {{"IMG_0001.CR2", Sept2008}, {"IMG_0001.JPG", Sept2008}, {"solo.dng", Sept2008}},
                     {"20080911.140509.JPG", "20080911.140509(0002).dng"}},
        TArrivalCase{"PhotoOfTheSameSecondBetweenRawAndJpeg",
                     TNoExifChoice::ncKeepName,
                     {{"IMG_0001.CR2", Sept2008}, {"solo.dng", Sept2008}, {"IMG_0001.JPG", Sept2008}},
                     {"20080911.140509(0002).dng", "20080911.140509.JPG"},
                     true},
        // Renamed by an earlier run: the JPEG keeps the name its RAW kept.
        TArrivalCase{"RenamedRawBeforeItsRenamedJpeg",
                     TNoExifChoice::ncKeepName,
                     {{"20080911.140509.CR2", Sept2008}, {"20080911.140509.JPG", Sept2008}},
                     {"20080911.140509.JPG"}},
        // The RAW was named after its file date until the dated JPEG came: the next photo of
        // that file date takes the number it leaves.
        TArrivalCase{"UndatedRawGetsItsDateFromTheJpeg",
                     TNoExifChoice::ncFileDate,
                     {{"IMG_0001.CR2", std::nullopt}, {"other.dng", std::nullopt}, {"IMG_0001.JPG", Sept2008}},
                     {"20100102.030406.dng", "20080911.140509.JPG"}}),
    [](const testing::TestParamInfo<TArrivalCase> &info) { return std::string(info.param.Name); });

// Files of one stem are one shot only while their own dates agree: a camera's counter run
// round, or two cameras, give one stem to shots years apart.
struct TStemCase {
    const char *Name;
    std::vector<std::pair<std::string, std::optional<TDateTimeParts>>> Photos;
    Names Renamed; // the folder after the run, the sidecar IMG_0001.xmp included
};

void PrintTo(const TStemCase &stem, std::ostream *out)
{
    *out << stem.Name;
}

class OneStem : public GroupFixture, public testing::TestWithParam<TStemCase> {};

TEST_P(OneStem, GroupsOnlyFilesWhoseDatesAgree)
{
    const TStemCase &stem = GetParam();
    AddFile("IMG_0001.xmp");
    for (const auto &[name, date] : stem.Photos)
        AddPhoto(name, date);
    const TRunResult result = RunAll();
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(result.Succeeded, Batch.List().Count());
    EXPECT_EQ(FolderEntries(Temp.Dir()), stem.Renamed);
}

const TDateTimeParts Sept2008TwoSecondsOn = {2008, 9, 11, 14, 5, 11, 0};

INSTANTIATE_TEST_SUITE_P(
    Dates, OneStem,
    testing::Values(TStemCase{"JpegAndRawOfDifferentShots",
                              {{"IMG_0001.JPG", Sept2008}, {"IMG_0001.CR2", Jan2009}},
                              {"20080911.140509.JPG", "20080911.140509.xmp", "20090101.000703.CR2"}},
                    // The RAW comes first and takes the row; the JPEG, shot apart, does not take it over.
                    TStemCase{"RawFirstThenAnotherShotsJpeg",
                              {{"IMG_0001.CR2", Jan2009}, {"IMG_0001.JPG", Sept2008}},
                              {"20080911.140509.JPG", "20090101.000703.CR2", "20090101.000703.xmp"}},
                    TStemCase{"VideosYearsApart",
                              {{"IMG_0001.mov", Sept2008}, {"IMG_0001.mp4", Jan2009}},
                              {"20080911.140509.mov", "20080911.140509.xmp", "20090101.000703.mp4"}},
                    TStemCase{"RawTwoSecondsLaterIsTheSameShot",
                              {{"IMG_0001.JPG", Sept2008}, {"IMG_0001.CR2", Sept2008TwoSecondsOn}},
                              {"20080911.140509.CR2", "20080911.140509.JPG", "20080911.140509.xmp"}},
                    TStemCase{"RawWithoutDateFollows",
                              {{"IMG_0001.JPG", Sept2008}, {"IMG_0001.CR2", std::nullopt}},
                              {"20080911.140509.CR2", "20080911.140509.JPG", "20080911.140509.xmp"}}),
    [](const testing::TestParamInfo<TStemCase> &info) { return std::string(info.param.Name); });

// A file of a photo's stem shot apart from it is listed on its own, next to that photo (and
// to its stem's other such files) rather than at the list's end.
TEST_F(CompanionGroup, AFileShotApartIsListedNextToItsPhoto)
{
    AddPhoto("IMG_0001.JPG", Sept2008);
    AddPhoto("IMG_0002.JPG", Sept2008);
    AddPhoto("IMG_0003.JPG", Sept2008);
    AddPhoto("IMG_0002.CR2", Jan2009);
    AddPhoto("IMG_0001.CR2", Jan2009);
    AddPhoto("IMG_0003.CR2", Sept2008); // the same shot: one row with its JPEG

    Names listed;
    for (int i = 0; i < Batch.List().Count(); ++i)
        listed.push_back(Batch.List().Item(i)->BaseName + Batch.List().Item(i)->Ext);
    EXPECT_EQ(listed, (Names{"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0002.JPG", "IMG_0002.CR2", "IMG_0003.JPG"}));
}

TEST_F(CompanionGroup, AVideoSidecarShotApartStaysWhereItIs)
{
    using namespace PhotoContainers;
    const auto clip = [](const char *date) {
        return Movie(MovieHeader(0, 0) + KeyedMeta({{"com.apple.quicktime.creationdate", date}}, false));
    };
    Temp.Write("IMG_0001.MOV", clip("2008-09-11T14:05:08+0800")); // its photo's live video
    Temp.Write("IMG_0002.MOV", clip("2011-05-01T10:00:00+0800")); // another day's clip
    AddPhoto("IMG_0001.JPG", Sept2008);
    AddPhoto("IMG_0002.JPG", Jan2009);

    EXPECT_EQ(RunAll().Succeeded, 2);
    EXPECT_EQ(FolderEntries(Temp.Dir()),
              (Names{"20080911.140509.JPG", "20080911.140509.MOV", "20090101.000703.JPG", "IMG_0002.MOV"}));
}

TEST_F(CompanionGroup, TakesOneCounterFreeForEveryMember)
{
    // The second group's sidecar name is taken in the date folder already: the group passes
    // on to a number free for all three members.
    Batch.List().SetFolderPattern(TFolderPattern::Layouts()[0]);
    Temp.Write("2008/09/20080911.140509(0002).xmp", "there");
    AddPhoto("A.jpg", Sept2008);
    AddPhoto("B.jpg", Sept2008);
    AddPhoto("B.cr2", Sept2008);
    AddFile("B.xmp");

    const TRunPlan plan = Batch.MakePlan();
    ASSERT_EQ(plan.size(), 2u);
    ASSERT_EQ(plan[1].Members.size(), 2u);
    EXPECT_EQ(plan[1].Target, Temp.Dir() + "2008/09/20080911.140509(0003).jpg");
    EXPECT_EQ(plan[1].Members[0].Target, Temp.Dir() + "2008/09/20080911.140509(0003).cr2");
    EXPECT_EQ(plan[1].Members[1].Target, Temp.Dir() + "2008/09/20080911.140509(0003).xmp");
    EXPECT_EQ(Batch.Perform(plan, {}).Succeeded, 2);
    EXPECT_EQ(FolderEntries(Temp.Dir() + "2008/09"),
              (Names{"20080911.140509(0002).xmp", "20080911.140509(0003).cr2", "20080911.140509(0003).jpg",
                     "20080911.140509(0003).xmp", "20080911.140509.jpg"}));
}

TEST_F(CompanionGroup, MemberWhoseTargetExistsFailsTheGroupAndNothingMoves)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0001.arw", Sept2008);
    AddFile("IMG_0001.xmp");
    const TRunPlan plan = Batch.MakePlan();
    // Another program takes the sidecar's new name after the plan was made.
    AddFile("20080911.140509.xmp");

    const TRunResult result = Batch.Perform(plan, {});

    EXPECT_EQ(result.Failed, 1);
    EXPECT_TRUE(Batch.UndoJournal().empty());
    EXPECT_EQ(Batch.List().Item(0)->Failure.Reason, TFailReason::frCompanionTaken);
    ExpectUntouched({"20080911.140509.xmp", "IMG_0001.arw", "IMG_0001.jpg", "IMG_0001.xmp"});
}

// A member's operation failing mid-group, each way: the members moved before it go back, by
// the journal, and the group fails with the companion's reason.
struct TMidGroupCase {
    const char *Name;
    int Error;       // the sidecar's rename fails with this, or (0) its name is taken meanwhile
    TFailure Expect; // the group's failure
};

void PrintTo(const TMidGroupCase &fault, std::ostream *out)
{
    *out << fault.Name;
}

class MidGroupFailure : public GroupFixture, public testing::TestWithParam<TMidGroupCase> {};

TEST_P(MidGroupFailure, TakesBackWhatMovedAndLeavesTheJournalWithNothingToUndo)
{
    const TMidGroupCase &fault = GetParam();
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0001.arw", Sept2008);
    AddFile("IMG_0001.xmp");
    AddPhoto("IMG_0002.jpg", Jan2009);
    const std::string sidecarTarget = Temp.Dir() + "20080911.140509.xmp";
    Ops.BeforeRename = [&](const std::string &, const std::string &to) {
        if (to != sidecarTarget)
            return 0;
        if (fault.Error != 0)
            return fault.Error;
        Temp.Write("20080911.140509.xmp", "intruder");
        return 0;
    };
    const std::string journal = Temp.Dir() + "run.journal";
    ASSERT_FALSE(Batch.StartJournal(journal, false).Failed());

    const TRunResult result = RunAll();

    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(result.Succeeded, 1);
    EXPECT_EQ(Batch.List().Item(0)->Failure.Reason, fault.Expect.Reason);
    EXPECT_EQ(Batch.List().Item(0)->Failure.Error, fault.Expect.Error);
    EXPECT_EQ(Batch.List().Item(0)->FullPath(), Temp.Dir() + "IMG_0001.jpg");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0001.arw"), "IMG_0001.arw");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "IMG_0001.xmp"), "IMG_0001.xmp");
    EXPECT_FALSE(Exists(Temp.Dir() + "20080911.140509.jpg"));
    EXPECT_FALSE(Exists(Temp.Dir() + "20080911.140509.arw"));
    // Only the other photo's rename is left to undo, in memory and in the file.
    ASSERT_EQ(Batch.UndoJournal().size(), 1u);
    EXPECT_EQ(Batch.UndoJournal()[0].NewPath, Temp.Dir() + "20090101.000703.jpg");
    std::vector<TRunJournalEntry> read;
    int damaged = 0;
    ASSERT_FALSE(TJournalFile::Read(journal, read, damaged).Failed());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].NewPath, Temp.Dir() + "20090101.000703.jpg");
}

INSTANTIATE_TEST_SUITE_P(Companions, MidGroupFailure,
                         testing::Values(TMidGroupCase{"RenameFails", EIO, {TFailReason::frCompanionFailed, EIO}},
                                         TMidGroupCase{"NameTakenMeanwhile", 0, {TFailReason::frCompanionTaken, 0}}),
                         [](const testing::TestParamInfo<TMidGroupCase> &info) {
                             return std::string(info.param.Name);
                         });

TEST_F(CompanionGroup, CancelDuringAGroupFinishesItAndStopsBeforeTheNext)
{
    AddPhoto("A.jpg", Sept2008);
    AddPhoto("A.nef", Sept2008);
    AddFile("A.xmp");
    AddPhoto("B.jpg", Jan2009);
    bool cancelRequested = false;
    Ops.BeforeRename = [&](const std::string &, const std::string &) {
        cancelRequested = true; // the user presses cancel while the first group moves
        return 0;
    };
    Cancelled = [&] { return cancelRequested; };

    const TRunResult result = RunAll();

    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Succeeded, 1);
    EXPECT_EQ(FolderEntries(Temp.Dir()),
              (Names{"20080911.140509.jpg", "20080911.140509.nef", "20080911.140509.xmp", "B.jpg"}));
}

TEST_F(CompanionGroup, UndoTakesEveryMemberBackFromMemoryAndFromTheJournalFile)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0001.CR3", Sept2008);
    AddFile("IMG_0001.CR3.xmp");
    const std::string journal = Temp.Dir() + "../" + Temp.Path().filename().string() + ".journal";
    ASSERT_FALSE(Batch.StartJournal(journal, false).Failed());
    ASSERT_EQ(RunAll().Succeeded, 1);
    ASSERT_EQ(FolderEntries(Temp.Dir()),
              (Names{"20080911.140509.CR3", "20080911.140509.CR3.xmp", "20080911.140509.jpg"}));

    const TUndoResult undone = Batch.Undo({});
    EXPECT_EQ(undone.Succeeded, 3);
    ExpectUntouched({"IMG_0001.CR3", "IMG_0001.CR3.xmp", "IMG_0001.jpg"});
    // The listed group describes its files again: a second run renames all of them.
    const TFileInfo *group = Batch.List().Item(0);
    EXPECT_EQ(group->BaseName, "IMG_0001");
    EXPECT_EQ(group->Companions[0].Name, "IMG_0001.CR3");
    EXPECT_EQ(group->Companions[1].Name, "IMG_0001.CR3.xmp");
    ASSERT_FALSE(Batch.StartJournal(journal, true).Failed());
    ASSERT_EQ(RunAll().Succeeded, 1);

    // A new batch, as the command line's --undo: the journal file alone takes them back.
    TRenameBatch fresh(Ops);
    int damaged = 0;
    ASSERT_FALSE(fresh.LoadJournal(journal, damaged).Failed());
    EXPECT_EQ(fresh.Undo({}).Succeeded, 3);
    ExpectUntouched({"IMG_0001.CR3", "IMG_0001.CR3.xmp", "IMG_0001.jpg"});
    std::remove(journal.c_str());
}

TEST_F(CompanionGroup, AKillInTheMiddleOfAGroupIsTakenBackByTheNextUndo)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0001.rw2", Sept2008);
    AddFile("IMG_0001.xmp");
    const std::string journal = Temp.Dir() + "../" + Temp.Path().filename().string() + ".journal";
    // The photo and its RAW have their new names when the process dies before the sidecar's.
    const TChildEnd end = RunInChild([&](std::string &) {
        if (Batch.StartJournal(journal, false).Failed())
            return 1;
        Ops.BeforeRename = [](const std::string &from, const std::string &) {
            if (from.size() > 4 && from.compare(from.size() - 4, 4, ".xmp") == 0)
                ::raise(SIGKILL);
            return 0;
        };
        RunAll();
        return 2;
    });
    ASSERT_FALSE(end.Exited);
    ASSERT_EQ(end.Code, SIGKILL);
    ASSERT_EQ(FolderEntries(Temp.Dir()), (Names{"20080911.140509.jpg", "20080911.140509.rw2", "IMG_0001.xmp"}));

    TRenameBatch fresh(Ops);
    int damaged = 0;
    ASSERT_FALSE(fresh.LoadJournal(journal, damaged).Failed());
    // The sidecar's rename was announced and never happened: nothing to take back there.
    EXPECT_EQ(fresh.Undo({}).Succeeded, 3);
    ExpectUntouched({"IMG_0001.jpg", "IMG_0001.rw2", "IMG_0001.xmp"});
    std::remove(journal.c_str());
}

TEST_F(CompanionGroup, SwitchedOffListsEachPhotoAloneAndLeavesTheSidecars)
{
    AddPhoto("IMG_0001.jpg", Sept2008);
    AddPhoto("IMG_0001.orf", Sept2008TwoSecondsOn);
    AddFile("IMG_0001.xmp");
    ASSERT_EQ(Batch.List().Count(), 1);

    Batch.SetCompanions(false);
    ASSERT_EQ(Batch.List().Count(), 2);
    EXPECT_TRUE(Batch.List().Item(0)->Companions.empty());
    EXPECT_EQ(RunAll().Succeeded, 2);
    EXPECT_EQ(FolderEntries(Temp.Dir()), (Names{"20080911.140509.jpg", "20080911.140511.orf", "IMG_0001.xmp"}));

    // Photos added while it is off stay alone; switched on, the listed ones of a stem join.
    AddPhoto("IMG_0002.jpg", Sept2008);
    AddPhoto("IMG_0002.orf", Sept2008);
    ASSERT_EQ(Batch.List().Count(), 4);
    Batch.SetCompanions(true);
    ASSERT_EQ(Batch.List().Count(), 3);
}

// The command line lists without naming and without looking for sidecars, leaving both to
// the plan: its plan must be the one of a list named at every add, groups, counters and kept
// names included.
TEST_F(CompanionGroup, ASingleRunPlansAsAListNamedAtEveryAdd)
{
    TRenameBatch single(Ops);
    single.SetSingleRun(true);
    single.List().SetDatePattern("YYYYMMDD.HHMMSS");
    AddFile("IMG_0001.xmp");
    // The RAW alone has the date; its JPEG arrives later and takes the group's row, after
    // IMG_0002's, yet the group is numbered first: shot in the same second, its name comes first.
    const std::vector<std::pair<std::string, std::optional<TDateTimeParts>>> photos = {
        {"IMG_0001.CR2", Sept2008},    {"IMG_0002.jpg", Sept2008},       {"img_0001.jpg", std::nullopt},
        {"IMG_0004.jpg", Jan2009},     {"20090101.000703.jpg", Jan2009}, // keeps its name: IMG_0004 counts on
        {"IMG_0005.jpg", std::nullopt}};
    for (const auto &[name, date] : photos) {
        AddPhoto(name, date);
        single.Add(NewPendingRecord(Temp.Dir(), name, date));
    }
    const auto shown = [](const TRunPlan &plan) {
        Names steps;
        for (const TPlanStep &step : plan) {
            steps.push_back(step.Source + " -> " + step.Target + " " + std::to_string(int(step.Operation)));
            for (const TPlanMember &member : step.Members)
                steps.push_back("  " + member.Source + " -> " + member.Target);
        }
        return steps;
    };
    const TRunPlan plan = single.MakePlan();
    EXPECT_EQ(shown(plan), shown(Batch.MakePlan()));

    const TRunResult result = single.Perform(plan, {});
    EXPECT_EQ(result.Succeeded, 3);
    EXPECT_EQ(result.Ignored, 2);
    EXPECT_EQ(FolderEntries(Temp.Dir()),
              (Names{"20080911.140509(0002).jpg", "20080911.140509.CR2", "20080911.140509.jpg", "20080911.140509.xmp",
                     "20090101.000703(0002).jpg", "20090101.000703.jpg", "IMG_0005.jpg"}));
}

} // namespace
