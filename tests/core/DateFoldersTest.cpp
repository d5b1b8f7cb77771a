// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/TFolderPattern.h"
#include "core/TRenameBatch.h"
#include "platform/FileOps.h"

#include "FaultyFileOps.h"
#include "FolderProbe.h"
#include "PendingRecord.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

namespace {

const TDateTimeParts July2019 = {2019, 7, 1, 12, 0, 0, 0}; // 20190701.120000
const TDateTimeParts Jan2020 = {2020, 1, 2, 8, 30, 0, 0};  // 20200102.083000

TFolderPattern Pattern(const char *text)
{
    TFolderPattern pattern;
    EXPECT_TRUE(TFolderPattern::Parse(text, pattern)) << text;
    return pattern;
}

struct TPatternCase {
    const char *Name;
    const char *Text;
    const char *Folder; // of July2019; nullptr: refused
};

class FolderPatternText : public testing::TestWithParam<TPatternCase> {};

TEST_P(FolderPatternText, IsTakenOnlyInItsShapeAndNamesTheDateFolders)
{
    TFolderPattern pattern;
    const bool parsed = TFolderPattern::Parse(GetParam().Text, pattern);
    ASSERT_EQ(parsed, GetParam().Folder != nullptr);
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDateTime(July2019, date));
    EXPECT_EQ(pattern.Folder(date), parsed ? GetParam().Folder : "");
    EXPECT_EQ(pattern.IsNone(), !parsed);
}

const TPatternCase PatternCases[] = {
    {"YearMonth", "YYYY/MM", "2019/07/"},
    {"YearMonthDay", "YYYY/MM/DD", "2019/07/01/"},
    {"YearThenDay", "YYYY/YYYY-MM-DD", "2019/2019-07-01/"},
    {"YearDashMonth", "YYYY-MM", "2019-07/"},
    {"YearThenMonthDashDay", "YYYY/MM-DD", "2019/07-01/"},
    {"FieldsSideBySide", "YYYYMMDD", "20190701/"},
    {"YearAlone", "YYYY", "2019/"},
    {"Empty", "", nullptr},
    {"LowerCase", "yyyy/mm", nullptr},
    {"ShortYear", "YY/MM", nullptr},
    {"Hour", "YYYY/HH", nullptr},
    {"Space", "YYYY MM", nullptr},
    {"Underscore", "YYYY_MM", nullptr},
    {"LeadingSlash", "/YYYY", nullptr},
    {"TrailingSlash", "YYYY/", nullptr},
    {"DoubledSlash", "YYYY//MM", nullptr},
    {"FolderWithoutField", "YYYY/-/MM", nullptr},
    {"Dots", "YYYY/../MM", nullptr},
    {"Backslash", "YYYY\\MM", nullptr},
};

INSTANTIATE_TEST_SUITE_P(, FolderPatternText, testing::ValuesIn(PatternCases),
                         [](const testing::TestParamInfo<TPatternCase> &info) { return info.param.Name; });

// Photos in <temp>/Camera/, renamed in place or copied into <temp>/save/.
class DateFoldersFixture {
protected:
    DateFoldersFixture() { List.SetDatePattern("YYYYMMDD.HHMMSS"); }

    TFileInfo *AddPhoto(const std::string &relative, std::optional<TDateTimeParts> date)
    {
        Temp.Write(relative, "photo " + relative);
        const std::string path = Temp.Dir() + relative;
        const std::size_t slash = path.rfind('/');
        List.AddRecord(NewPendingRecord(path.substr(0, slash + 1), path.substr(slash + 1), date));
        return List.Item(List.Count() - 1);
    }

    TRunResult RunAll() { return Batch.Perform(Batch.MakePlan(), {}); }

    std::string At(const std::string &relative) const { return Temp.Dir() + relative; }

    TempFolder Temp;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
};

struct TPlaceCase {
    const char *Name;
    const char *Pattern; // "" for no date folders
    bool Copy;
    const char *Dated; // where Camera/IMG_1.jpg of July2019 ends up
};

class DateFolders : public DateFoldersFixture, public testing::Test {};
class DateFolderPlaces : public DateFoldersFixture, public testing::TestWithParam<TPlaceCase> {};

TEST_P(DateFolderPlaces, PutsADatedPhotoIntoItsFolderAndLeavesAnUndatedOneWhereItIs)
{
    const TPlaceCase &place = GetParam();
    if (*place.Pattern)
        List.SetFolderPattern(Pattern(place.Pattern));
    if (place.Copy) {
        std::filesystem::create_directories(Temp.Path() / "save");
        List.SetSaveDir(At("save/"));
    }
    TFileInfo *dated = AddPhoto("Camera/IMG_1.jpg", July2019);
    TFileInfo *undated = AddPhoto("Camera/IMG_2.jpg", std::nullopt);
    // The list shows the folder part before the run.
    EXPECT_EQ(dated->NewNameInFolder(), std::string(place.Dated).substr(place.Copy ? 5 : 7));
    EXPECT_EQ(undated->NewNameInFolder(), "IMG_2.jpg");

    const TRunResult result = RunAll();

    EXPECT_EQ(result.Succeeded, place.Copy ? 2 : 1);
    EXPECT_EQ(result.Ignored, place.Copy ? 0 : 1);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(ReadWholeFile(At(place.Dated)), "photo Camera/IMG_1.jpg");
    EXPECT_EQ(dated->FullPath(), At(place.Dated));
    EXPECT_EQ(Exists(At("Camera/IMG_1.jpg")), place.Copy);
    EXPECT_TRUE(Exists(At("Camera/IMG_2.jpg")));
    EXPECT_EQ(Exists(At("save/IMG_2.jpg")), place.Copy);
}

const TPlaceCase PlaceCases[] = {
    {"NoFoldersInPlace", "", false, "Camera/20190701.120000.jpg"},
    {"NoFoldersCopy", "", true, "save/20190701.120000.jpg"},
    {"YearMonthInPlace", "YYYY/MM", false, "Camera/2019/07/20190701.120000.jpg"},
    {"YearMonthCopy", "YYYY/MM", true, "save/2019/07/20190701.120000.jpg"},
    {"YearMonthDayInPlace", "YYYY/MM/DD", false, "Camera/2019/07/01/20190701.120000.jpg"},
    {"YearThenDayCopy", "YYYY/YYYY-MM-DD", true, "save/2019/2019-07-01/20190701.120000.jpg"},
    {"YearDashMonthInPlace", "YYYY-MM", false, "Camera/2019-07/20190701.120000.jpg"},
    {"YearThenMonthDashDayCopy", "YYYY/MM-DD", true, "save/2019/07-01/20190701.120000.jpg"},
};

INSTANTIATE_TEST_SUITE_P(, DateFolderPlaces, testing::ValuesIn(PlaceCases),
                         [](const testing::TestParamInfo<TPlaceCase> &info) { return info.param.Name; });

TEST_F(DateFolders, CountPerTargetFolderAndPassOverTheFilesAlreadyThere)
{
    List.SetFolderPattern(Pattern("YYYY/MM"));
    // A photo of the same second, sorted by an earlier run; its name in other letters too.
    Temp.Write("A/2019/07/20190701.120000.jpg", "earlier");
    Temp.Write("A/2019/07/20190701.120000(0002).JPG", "earlier too");
    TFileInfo *first = AddPhoto("A/IMG_1.jpg", July2019);
    TFileInfo *second = AddPhoto("A/IMG_2.jpg", July2019);
    // Another folder's date folder has a counter of its own.
    TFileInfo *other = AddPhoto("B/IMG_1.jpg", July2019);

    EXPECT_EQ(first->NewNameInFolder(), "2019/07/20190701.120000(0003).jpg");
    EXPECT_EQ(second->NewNameInFolder(), "2019/07/20190701.120000(0004).jpg");
    EXPECT_EQ(other->NewNameInFolder(), "2019/07/20190701.120000.jpg");

    const TRunResult result = RunAll();

    EXPECT_EQ(result.Succeeded, 3);
    EXPECT_EQ(FolderEntries(At("A/2019/07")),
              (std::vector<std::string>{"20190701.120000(0002).JPG", "20190701.120000(0003).jpg",
                                        "20190701.120000(0004).jpg", "20190701.120000.jpg"}));
    EXPECT_EQ(ReadWholeFile(At("A/2019/07/20190701.120000.jpg")), "earlier");
    EXPECT_EQ(ReadWholeFile(At("B/2019/07/20190701.120000.jpg")), "photo B/IMG_1.jpg");
}

TEST_F(DateFolders, AFileOrLinkWhereAFolderMustGoFailsThatPhotoAndTheOthersGoOn)
{
    List.SetFolderPattern(Pattern("YYYY/MM"));
    Temp.Write("Camera/2019", "a file named like the year folder");
    std::filesystem::create_directories(Temp.Path() / "elsewhere");
    std::filesystem::create_directories(Temp.Path() / "Camera/2020");
    std::filesystem::create_directory_symlink(Temp.Path() / "elsewhere", Temp.Path() / "Camera/2020/01");
    TFileInfo *blockedByFile = AddPhoto("Camera/IMG_1.jpg", July2019);
    TFileInfo *blockedByLink = AddPhoto("Camera/IMG_2.jpg", Jan2020);
    TFileInfo *unblocked = AddPhoto("Other/IMG_3.jpg", July2019);

    const TRunResult result = RunAll();

    EXPECT_EQ(result.Succeeded, 1);
    EXPECT_EQ(result.Failed, 2);
    for (TFileInfo *record : {blockedByFile, blockedByLink}) {
        EXPECT_EQ(record->Status, TFileStatus::fsFailed);
        EXPECT_EQ(record->Failure.Reason, TFailReason::frFolderBlocked);
    }
    EXPECT_EQ(ReadWholeFile(At("Camera/2019")), "a file named like the year folder");
    EXPECT_TRUE(Exists(At("Camera/IMG_1.jpg")));
    EXPECT_TRUE(Exists(At("Camera/IMG_2.jpg")));
    EXPECT_TRUE(FolderEntries(At("elsewhere")).empty());
    EXPECT_EQ(unblocked->FullPath(), At("Other/2019/07/20190701.120000.jpg"));
}

TEST_F(DateFolders, UndoRemovesOnlyTheFoldersTheRunMadeOnceEmpty)
{
    List.SetFolderPattern(Pattern("YYYY/MM"));
    std::filesystem::create_directories(Temp.Path() / "Camera/2020"); // the user's, before the run
    AddPhoto("Camera/IMG_1.jpg", July2019);
    AddPhoto("Camera/IMG_2.jpg", Jan2020);
    const std::string journal = At("run.journal");
    ASSERT_FALSE(Batch.StartJournal(journal, false).Failed());
    ASSERT_EQ(RunAll().Succeeded, 2);
    Temp.Write("Camera/2020/01/notes.txt", "put there after the run");

    // The undo works from the journal file alone, as after a restart.
    TRenameBatch later(Ops);
    int damagedLine = 0;
    ASSERT_FALSE(later.LoadJournal(journal, damagedLine).Failed());
    std::vector<std::string> restored;
    const TUndoResult undone = later.Undo(
        {nullptr, nullptr, [&](const TRunJournalEntry &entry, TFileInfo *, const TFailure &failure, int, int total) {
             EXPECT_FALSE(failure.Failed()) << entry.NewPath;
             EXPECT_EQ(total, 2); // photos only
             restored.push_back(entry.OldPath.substr(Temp.Dir().size()));
         }});

    EXPECT_EQ(undone.Succeeded, 2);
    EXPECT_EQ(undone.Failed, 0);
    EXPECT_EQ(restored, (std::vector<std::string>{"Camera/IMG_2.jpg", "Camera/IMG_1.jpg"}));
    EXPECT_EQ(FolderEntries(At("Camera")), (std::vector<std::string>{"2020", "IMG_1.jpg", "IMG_2.jpg"}));
    EXPECT_EQ(FolderEntries(At("Camera/2020/01")), (std::vector<std::string>{"notes.txt"}));
    // The folder left holding the user's file stays in the journal, but no photo is left to undo.
    EXPECT_FALSE(later.CanUndo());

    // Once emptied, a later undo of the same journal takes it away; the user's "2020" stays.
    std::filesystem::remove(At("Camera/2020/01/notes.txt"));
    TRenameBatch again(Ops);
    ASSERT_FALSE(again.LoadJournal(journal, damagedLine).Failed());
    EXPECT_EQ(again.UndoJournal().size(), 1u);
    EXPECT_EQ(again.Undo({}).Total, 0);
    EXPECT_EQ(FolderEntries(At("Camera")), (std::vector<std::string>{"2020", "IMG_1.jpg", "IMG_2.jpg"}));
    EXPECT_TRUE(FolderEntries(At("Camera/2020")).empty());
}

// The journal names each date folder the moment it is made, after the intents of the photos
// before it and before the photos that go into it, though intents go to the file a batch at a
// time.
TEST_F(DateFolders, TheJournalListsFoldersAndIntentsInTheOrderTheRunMetThem)
{
    List.SetFolderPattern(Pattern("YYYY/MM"));
    AddPhoto("Camera/IMG_1.jpg", July2019);
    AddPhoto("Camera/IMG_2.jpg", Jan2020);
    const std::string journal = At("run.journal");
    ASSERT_FALSE(Batch.StartJournal(journal, false).Failed());
    ASSERT_EQ(RunAll().Succeeded, 2);

    // Each line's kind and its last path, below the temporary folder.
    std::istringstream text(ReadWholeFile(journal));
    std::string line;
    ASSERT_TRUE(std::getline(text, line));
    EXPECT_EQ(line, "quillmark-journal 2");
    std::vector<std::string> lines;
    while (std::getline(text, line))
        lines.push_back(line.substr(0, 1) + " " + line.substr(line.rfind(' ') + 1 + Temp.Dir().size()));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "N Camera/2019",
                         "M Camera/2019",
                         "N Camera/2019/07",
                         "M Camera/2019/07",
                         "I Camera/2019/07/20190701.120000.jpg",
                         "N Camera/2020",
                         "M Camera/2020",
                         "N Camera/2020/01",
                         "M Camera/2020/01",
                         "I Camera/2020/01/20200102.083000.jpg",
                         "D Camera/2019/07/20190701.120000.jpg",
                         "D Camera/2020/01/20200102.083000.jpg",
                     }));
}

TEST_F(DateFolders, UndoFromMemoryKeepsAFolderThatAnotherFolderReplaced)
{
    List.SetFolderPattern(Pattern("YYYY/MM"));
    AddPhoto("Camera/IMG_1.jpg", July2019);
    ASSERT_EQ(RunAll().Succeeded, 1);
    // The user moves the photo out and puts another folder in that place (made while the
    // first still stood, so the file system cannot give it the same inode).
    std::filesystem::create_directory(At("another"));
    std::filesystem::rename(At("Camera/2019/07/20190701.120000.jpg"), At("moved.jpg"));
    std::filesystem::remove(At("Camera/2019/07"));
    std::filesystem::rename(At("another"), At("Camera/2019/07"));

    const TUndoResult undone = Batch.Undo({});

    EXPECT_EQ(undone.Failed, 1);
    EXPECT_TRUE(std::filesystem::is_directory(At("Camera/2019/07")));
    EXPECT_FALSE(Exists(At("Camera/IMG_1.jpg")));
}

// A card copied a second time into the archive: what is there already, the same size and
// contents under a name the first run gave, is left be, whatever order the photos come in;
// what differs is copied anew.
struct TCopyAgainCase {
    const char *Name;
    const char *Pattern; // "" for no date folders
    bool Reversed;       // the second run lists the photos the other way round
    // Done to the archive between the runs.
    std::function<void(const TempFolder &temp)> Change;
    int Copied;
    int AlreadyThere;
    std::vector<std::string> July; // what the archive holds of July 2019 afterwards
    std::vector<std::string> Jan;  // and of January 2020
};

void PrintTo(const TCopyAgainCase &copy, std::ostream *out)
{
    *out << copy.Name;
}

class CopyAgain : public DateFoldersFixture, public testing::TestWithParam<TCopyAgainCase> {};

TEST_P(CopyAgain, LeavesTheSameFilesAndCopiesOnlyWhatDiffers)
{
    const TCopyAgainCase &copy = GetParam();
    const std::string save = At("save/");
    std::filesystem::create_directories(save);
    // The same length for every photo, so that only the contents tell them apart.
    const std::vector<std::pair<std::string, TDateTimeParts>> photos = {
        {"IMG_1.jpg", July2019}, {"IMG_2.jpg", July2019}, {"IMG_3.jpg", Jan2020}, {"IMG_3.cr2", Jan2020}};
    for (const auto &[name, date] : photos)
        Temp.Write("Camera/" + name, "photo " + name);
    const auto copyAll = [&](bool reversed, int &copied, int &alreadyThere) {
        TRenameBatch batch(Ops);
        batch.List().SetDatePattern("YYYYMMDD.HHMMSS");
        batch.List().SetSaveDir(save);
        if (*copy.Pattern)
            batch.List().SetFolderPattern(Pattern(copy.Pattern));
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const auto &[name, date] = photos[reversed ? photos.size() - 1 - i : i];
            batch.Add(NewPendingRecord(At("Camera/"), name, date));
        }
        copied = alreadyThere = 0;
        const TRunResult result = batch.Perform(
            batch.MakePlan(), {nullptr, nullptr, [&](const TPlanStep &, const TStepResult &step, int, int) {
                                   copied += step.Outcome == TStepOutcome::soCopied ? 1 : 0;
                                   alreadyThere += step.Outcome == TStepOutcome::soAlreadyThere ? 1 : 0;
                               }});
        EXPECT_EQ(result.Failed, 0);
        EXPECT_EQ(result.Ignored, alreadyThere);
    };
    int copied = 0, alreadyThere = 0;
    copyAll(false, copied, alreadyThere);
    ASSERT_EQ(copied, 3);
    if (copy.Change)
        copy.Change(Temp);

    copyAll(copy.Reversed, copied, alreadyThere);

    EXPECT_EQ(copied, copy.Copied);
    EXPECT_EQ(alreadyThere, copy.AlreadyThere);
    const std::string july = *copy.Pattern ? save + "2019/07" : save;
    const std::string jan = *copy.Pattern ? save + "2020/01" : save;
    const auto dated = [](const std::vector<std::string> &names, const char *stem) {
        std::vector<std::string> some;
        for (const std::string &name : names)
            if (name.rfind(stem, 0) == 0)
                some.push_back(name);
        return some;
    };
    EXPECT_EQ(dated(FolderEntries(july), "20190701"), copy.July);
    EXPECT_EQ(dated(FolderEntries(jan), "20200102"), copy.Jan);
}

const std::vector<std::string> JulyCopies = {"20190701.120000(0002).jpg", "20190701.120000.jpg"};
const std::vector<std::string> JanCopies = {"20200102.083000.cr2", "20200102.083000.jpg"};

const TCopyAgainCase CopyAgainCases[] = {
    {"DateFoldersOtherOrder", "YYYY/MM", true, nullptr, 0, 3, JulyCopies, JanCopies},
    {"NoFoldersSameOrder", "", false, nullptr, 0, 3, JulyCopies, JanCopies},
    {"ACopyChangedSinceBytesDiffer",
     "YYYY/MM",
     true,
     [](const TempFolder &temp) { temp.Write("save/2019/07/20190701.120000.jpg", "photo IMG_X.jpg"); },
     1,
     2,
     {"20190701.120000(0002).jpg", "20190701.120000(0003).jpg", "20190701.120000.jpg"},
     JanCopies},
    {"AMemberMissingCopiesTheGroupAnew",
     "YYYY/MM",
     false,
     [](const TempFolder &temp) { std::filesystem::remove(temp.Path() / "save/2020/01/20200102.083000.cr2"); },
     1,
     2,
     JulyCopies,
     {"20200102.083000(0002).cr2", "20200102.083000(0002).jpg", "20200102.083000.jpg"}},
};

INSTANTIATE_TEST_SUITE_P(, CopyAgain, testing::ValuesIn(CopyAgainCases),
                         [](const testing::TestParamInfo<TCopyAgainCase> &info) { return info.param.Name; });

// Another program swaps a symbolic link to a folder outside the tree in for a date folder the
// run has made, while the run goes on: the photos still go into the folder the run made (it
// works relative to that folder's open descriptor), never through the link.
class DateFolderSwapped : public testing::TestWithParam<bool> {};

TEST_P(DateFolderSwapped, ForALinkKeepsEveryPhotoInTheTree)
{
    const bool copy = GetParam();
    TempFolder temp;
    TFaultyFileOps ops;
    TRenameBatch batch(ops);
    TFileInfoList &list = batch.List();
    list.SetDatePattern("YYYYMMDD.HHMMSS");
    list.SetFolderPattern(Pattern("YYYY/MM"));
    std::filesystem::create_directories(temp.Path() / "elsewhere/07");
    const std::string base = copy ? temp.Dir() + "save/" : temp.Dir() + "Camera/";
    std::filesystem::create_directories(base);
    if (copy)
        list.SetSaveDir(base);
    for (const char *name : {"IMG_1.jpg", "IMG_2.jpg"}) {
        temp.Write(std::string("Camera/") + name, std::string("photo ") + name);
        list.AddRecord(NewPendingRecord(temp.Dir() + "Camera/", name, July2019));
    }
    const auto swap = [&] {
        std::filesystem::rename(base + "2019", base + "2019.moved");
        std::filesystem::create_directory_symlink(temp.Path() / "elsewhere", base + "2019");
    };
    if (copy)
        ops.DuringCopy = swap;
    else
        ops.BeforeRename = [&](const std::string &, const std::string &) {
            if (!std::filesystem::is_symlink(base + "2019"))
                swap();
            return 0;
        };

    const TRunResult result = batch.Perform(batch.MakePlan(), {});

    EXPECT_EQ(result.Succeeded, 2);
    EXPECT_TRUE(FolderEntries(temp.Dir() + "elsewhere/07").empty());
    EXPECT_EQ(FolderEntries(base + "2019.moved/07"),
              (std::vector<std::string>{"20190701.120000(0002).jpg", "20190701.120000.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(, DateFolderSwapped, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Copy" : "Rename"; });

// A folder the run made and left empty (every photo into it failed) goes at the end of the
// run; one a photo went into stays.
TEST_F(DateFolders, ARunRemovesTheFoldersItMadeAndLeftEmpty)
{
    TFaultyFileOps faulty;
    TRenameBatch batch(faulty);
    batch.List().SetDatePattern("YYYYMMDD.HHMMSS");
    batch.List().SetFolderPattern(Pattern("YYYY/MM"));
    Temp.Write("Camera/IMG_1.jpg", "photo 1");
    Temp.Write("Camera/IMG_2.jpg", "photo 2");
    batch.List().AddRecord(NewPendingRecord(At("Camera/"), "IMG_1.jpg", July2019));
    batch.List().AddRecord(NewPendingRecord(At("Camera/"), "IMG_2.jpg", Jan2020));
    // The second photo fails after its folders are made.
    faulty.BeforeRename = [](const std::string &, const std::string &to) {
        return to.find("/2020/") != std::string::npos ? EIO : 0;
    };
    const std::string journal = At("run.journal");
    ASSERT_FALSE(batch.StartJournal(journal, false).Failed());

    const TRunResult result = batch.Perform(batch.MakePlan(), {});

    EXPECT_EQ(result.Succeeded, 1);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(FolderEntries(At("Camera")), (std::vector<std::string>{"2019", "IMG_2.jpg"}));
    // The journal says so: an undo has only the photo and its two folders left.
    TRenameBatch later(Ops);
    int damagedLine = 0;
    ASSERT_FALSE(later.LoadJournal(journal, damagedLine).Failed());
    EXPECT_EQ(later.UndoJournal().size(), 3u);
    EXPECT_EQ(later.Undo({}).Succeeded, 1);
    EXPECT_EQ(FolderEntries(At("Camera")), (std::vector<std::string>{"IMG_1.jpg", "IMG_2.jpg"}));
}

// A run killed between making a folder and recording it has named it already: the undo takes
// it away while it is empty.
TEST_F(DateFolders, UndoRemovesAFolderAnnouncedButNeverRecorded)
{
    std::filesystem::create_directories(Temp.Path() / "Camera/2019");
    const std::string journal = Temp.Write("run.journal", "quillmark-journal 2\nN " + At("Camera/2019") + "\n");
    int damagedLine = 0;
    ASSERT_FALSE(Batch.LoadJournal(journal, damagedLine).Failed()) << damagedLine;

    Batch.Undo({});

    EXPECT_TRUE(FolderEntries(At("Camera")).empty());
    ASSERT_FALSE(Batch.LoadJournal(journal, damagedLine).Failed());
    EXPECT_TRUE(Batch.UndoJournal().empty());
}

} // namespace
