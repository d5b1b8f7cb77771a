// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliProgram.h"
#include "core/TJournalFile.h"
#include "core/TRenameBatch.h"

#include "ChildProcess.h"
#include "FolderProbe.h"
#include "JpegBuilder.h"
#include "PhotoContainers.h"
#include "TempFolder.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int RunCli(TFileOps &ops, const std::vector<std::string> &arguments, std::string *said = nullptr)
{
    std::ostringstream out, err;
    const int code = TCliProgram(ops, out, err, false).Main(arguments);
    if (said)
        *said = out.str() + err.str();
    return code;
}

// The file operations a kill point counts: the call that gives a file its new name (a
// rename, or the link that names a copy's unnamed file), a copy's data, and a folder's making.
enum class TKillCall : std::uint8_t { Name, CopyData, Folder };

struct TKillPoint {
    TKillCall Call = TKillCall::Name;
    int Nth = 0;        // counted from 1, per kind of call
    bool After = false; // after the call itself, before the lines waiting are written
};

// Dies the hard way just before or just after its call number Nth of a kind, as a crash or a
// SIGKILL would stop the program between its operations and the writes of its journal. With
// failName, that name call fails as a name taken meanwhile would make it fail.
class TKilledFileOps : public TFileOps {
public:
    explicit TKilledFileOps(TKillPoint at, int failName = 0) : At(at), FailName(failName) {}

    // Every call is counted here: no second thread renames ahead.
    std::unique_ptr<TFileOps> ForAnotherThread() const override { return nullptr; }

protected:
    int SysRenameNoReplace(const TAt &from, const TAt &to) override
    {
        return Counted(TKillCall::Name, [&] { return TFileOps::SysRenameNoReplace(from, to); });
    }
    int SysLinkAnonymous(int fd, const TAt &to) override
    {
        return Counted(TKillCall::Name, [&] { return TFileOps::SysLinkAnonymous(fd, to); });
    }
    ssize_t SysCopyRange(int in, int out, std::size_t length) override
    {
        return Counted(TKillCall::CopyData, [&] { return TFileOps::SysCopyRange(in, out, length); });
    }
    ssize_t SysWrite(int fd, const void *data, std::size_t length) override
    {
        return Counted(TKillCall::CopyData, [&] { return TFileOps::SysWrite(fd, data, length); });
    }
    int SysMkdir(const TAt &at) override
    {
        return Counted(TKillCall::Folder, [&] { return TFileOps::SysMkdir(at); });
    }

private:
    template <typename TCall> auto Counted(TKillCall call, const TCall &body) -> decltype(body())
    {
        const int nth = ++Calls[static_cast<int>(call)];
        const bool kill = call == At.Call && nth == At.Nth;
        if (kill && !At.After)
            ::raise(SIGKILL);
        if (call == TKillCall::Name && nth == FailName) {
            errno = EEXIST;
            return -1;
        }
        const auto result = body();
        if (kill)
            ::raise(SIGKILL);
        return result;
    }

    TKillPoint At;
    int FailName;
    int Calls[3] = {};
};

class UndoCliJournal : public testing::Test {
protected:
    void AddPhoto(const std::string &name, const char *shot)
    {
        Temp.Write("card/" + name, JpegBuilder().DateTimeOriginal(shot).Bytes());
        Names.push_back(name);
    }

    std::vector<std::string> Card() const { return FolderEntries(Temp.Dir() + "card"); }

    TempFolder Temp;
    std::vector<std::string> Names;
    TFileOps Ops;
    std::string Journal = Temp.Dir() + "run.journal";
};

TEST_F(UndoCliJournal, UndoesARunWhateverTheNamesHoldAndASecondUndoDoesNothing)
{
    AddPhoto("a b%20.jpg", "2008:09:11 14:05:09");
    AddPhoto("new\nline.jpg", "2008:09:11 14:05:09");
    AddPhoto("照片.jpg", "2009:01:01 00:07:03");
    const std::vector<std::string> before = Card();
    ASSERT_EQ(RunCli(Ops, {"--journal", Journal, "--prefix", "x %", Temp.Dir() + "card"}), 0);
    ASSERT_EQ(Card(), (std::vector<std::string>{"x %20080911.140509(0002).jpg", "x %20080911.140509.jpg",
                                                "x %20090101.000703.jpg"}));
    // Each operation carries its photo's head hash, by which an undo knows it again on media
    // re-attached under other device and inode numbers.
    std::vector<TRunJournalEntry> entries;
    int damagedLine = 0;
    ASSERT_FALSE(TJournalFile::Read(Journal, entries, damagedLine).Failed());
    ASSERT_EQ(entries.size(), 3u);
    for (const TRunJournalEntry &entry : entries) {
        const int fd = ::open(entry.NewPath.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << entry.NewPath;
        EXPECT_NE(entry.Head, 0u) << entry.NewPath;
        EXPECT_EQ(entry.Head, TFileOps::HeadHash(fd)) << entry.NewPath;
        ::close(fd);
    }
    // A crash while a line was written leaves it without its newline: it does not count.
    std::ofstream(Journal, std::ios::app) << "R 12 34 1 /nowhere";

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_EQ(Card(), before);
    EXPECT_NE(said.find("3 operations: 3 undone, 0 failed."), std::string::npos) << said;

    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find("0 operations: 0 undone, 0 failed."), std::string::npos) << said;
    EXPECT_EQ(Card(), before);
}

class UndoCliJournalKilled : public UndoCliJournal, public testing::WithParamInterface<TKillPoint> {};

TEST_P(UndoCliJournalKilled, AJournalCutShortByAKillUndoesEveryStepThatMayHaveHappened)
{
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "IMG_0004.jpg"})
        AddPhoto(name, "2008:09:11 14:05:09");
    const std::vector<std::string> before = Card();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TKilledFileOps killed(GetParam());
        RunCli(killed, {"--journal", Journal, Temp.Dir() + "card"});
        ::_exit(0); // not reached: the rename kills the child
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(Card() == before, GetParam().Nth == 1 && !GetParam().After);
    std::vector<TRunJournalEntry> entries;
    int damagedLine = 0;
    ASSERT_FALSE(TJournalFile::Read(Journal, entries, damagedLine).Failed()) << damagedLine;
    // The whole batch was announced before its first rename, and its outcomes wait to be
    // written with the next batch or at the end: the undo finds where each photo is.
    ASSERT_EQ(entries.size(), 4U);
    for (const TRunJournalEntry &entry : entries)
        EXPECT_TRUE(entry.Uncertain) << entry.OldPath;

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_EQ(Card(), before);
    EXPECT_NE(said.find("4 operations: 4 undone, 0 failed."), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(, UndoCliJournalKilled,
                         testing::Values(TKillPoint{TKillCall::Name, 1, false}, TKillPoint{TKillCall::Name, 1, true},
                                         TKillPoint{TKillCall::Name, 2, false}, TKillPoint{TKillCall::Name, 2, true},
                                         TKillPoint{TKillCall::Name, 4, false}, TKillPoint{TKillCall::Name, 4, true}),
                         [](const auto &info) {
                             return "Rename" + std::to_string(info.param.Nth) + (info.param.After ? "Done" : "Begun");
                         });

// A cancel in the middle of a batch: the steps announced but never begun are closed in the
// journal, so that it names exactly the renames done and undo takes back exactly those.
TEST_F(UndoCliJournal, ACancelMidBatchLeavesAJournalOfTheRenamesDoneOnly)
{
    for (int i = 1; i <= 10; ++i)
        AddPhoto("IMG_" + std::to_string(1000 + i) + ".jpg", "2008:09:11 14:05:09");
    const std::vector<std::string> before = Card();
    TRenameBatch batch(Ops);
    std::vector<std::string> paths;
    for (const std::string &name : Names)
        paths.push_back(Temp.Dir() + "card/" + name);
    for (TRenameBatch::TAnalysis &analysis : TRenameBatch::AnalyseAll(paths, nullptr))
        ASSERT_TRUE(analysis.Record && batch.Add(std::move(analysis.Record)));
    ASSERT_FALSE(batch.StartJournal(Journal, false).Failed());
    int done = 0;
    const TRunResult result =
        batch.Perform(batch.MakePlan(), {nullptr, [&] { return done == 3; },
                                         [&](const TPlanStep &, const TStepResult &, int, int) { ++done; }});
    ASSERT_TRUE(result.Cancelled);
    ASSERT_EQ(result.Succeeded, 3);

    std::vector<TRunJournalEntry> entries;
    int damagedLine = 0;
    ASSERT_FALSE(TJournalFile::Read(Journal, entries, damagedLine).Failed()) << damagedLine;
    ASSERT_EQ(entries.size(), 3U);
    for (const TRunJournalEntry &entry : entries)
        EXPECT_FALSE(entry.Uncertain) << entry.OldPath;
    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find("3 operations: 3 undone, 0 failed."), std::string::npos) << said;
    EXPECT_EQ(Card(), before);
}

// A last line far longer than any journal line: the journal is refused as it is, not cut
// back to the lines before it.
TEST_F(UndoCliJournal, AJournalWithAnOverlongLastLineIsRefusedAndLeftWhole)
{
    AddPhoto("IMG_0001.jpg", "2008:09:11 14:05:09");
    ASSERT_EQ(RunCli(Ops, {"--journal", Journal, Temp.Dir() + "card"}), 0);
    std::ofstream(Journal, std::ios::app) << std::string(TJournalFile::MaxLine + 1, 'x');
    const std::string before = ReadWholeFile(Journal);

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 2) << said;

    EXPECT_NE(said.find("is not a journal line"), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(Journal), before);
}

// An undo killed right after it renamed a photo back, before its marks were written: the
// next undo finds the photos back and counts them undone, not failed.
TEST_F(UndoCliJournal, AnUndoKilledAfterAStepFindsItDoneTheNextTime)
{
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
        AddPhoto(name, "2008:09:11 14:05:09");
    const std::vector<std::string> before = Card();
    ASSERT_EQ(RunCli(Ops, {"--journal", Journal, Temp.Dir() + "card"}), 0);

    const TChildEnd killed = RunInChild([&](std::string &) {
        TKilledFileOps ops({TKillCall::Name, 2, true});
        return RunCli(ops, {"--undo", Journal});
    });
    ASSERT_FALSE(killed.Exited);
    ASSERT_EQ(killed.Code, SIGKILL);

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find("3 operations: 3 undone, 0 failed."), std::string::npos) << said;
    EXPECT_EQ(Card(), before);
}

// Runs killed anywhere, in each kind of run: the undo then gives every photo its content back
// under its old name and leaves nothing else, whatever outcome lines the kill lost. The kill
// points lie before and after the first and last operations of a batch and of the run, and
// at points a seeded generator picks, so that every run of the test kills at the same ones.
enum class TRunKind : std::uint8_t { InPlace, Copy, DateFolders, Groups };

struct TKillCase {
    std::string Name;
    TRunKind Kind = TRunKind::InPlace;
    TKillPoint At;
    int FailName = 0; // a name call that fails first (0: none)
};

// One step more than a journal batch (1024 steps), so that a run writes a batch's outcomes
// with the next batch's intents; a group (IMG_xxx0.CR2 and .xmp with every fourth photo)
// counts as one step.
constexpr int kPhotos = 1040;
constexpr int kGroupRenames = kPhotos + kPhotos / 4 * 2;
// Date folders: 2008, 2008/09 and a day's folder for every 37 photos, the last one made in
// the second batch.
constexpr int kFolders = 2 + (kPhotos - 1) / 37 + 1;

int CallsOf(TRunKind kind, TKillCall call)
{
    if (call == TKillCall::Folder)
        return kFolders;
    return kind == TRunKind::Groups ? kGroupRenames : kPhotos;
}

std::vector<TKillCase> KillCases()
{
    const auto name = [](TRunKind kind, TKillCall call, int nth, bool after, int failName = 0) {
        static const char *const kinds[] = {"InPlace", "Copy", "DateFolders", "Groups"};
        static const char *const calls[] = {"Name", "CopyData", "Folder"};
        return TKillCase{std::string(kinds[static_cast<int>(kind)]) + calls[static_cast<int>(call)]
                             + std::to_string(nth) + (after ? "After" : "Before")
                             + (failName != 0 ? "Failed" + std::to_string(failName) : ""),
                         kind,
                         {call, nth, after},
                         failName};
    };
    using enum TRunKind;
    using enum TKillCall;
    std::vector<TKillCase> cases = {
        name(InPlace, Name, 1, false),
        name(InPlace, Name, 1, true),
        name(InPlace, Name, 1024, true),
        name(InPlace, Name, 1025, false),
        name(InPlace, Name, kPhotos, true),
        name(Copy, Name, 1, true),
        name(Copy, Name, 1025, false),
        name(Copy, Name, kPhotos, true),
        name(Copy, CopyData, 1, true),
        name(Copy, CopyData, 1030, false),
        name(DateFolders, Folder, 1, false),
        name(DateFolders, Folder, 1, true),
        name(DateFolders, Folder, 3, true),
        name(DateFolders, Folder, kFolders, false),
        name(DateFolders, Folder, kFolders, true),
        name(DateFolders, Name, 1025, true),
        // The CR2 of IMG_0000 fails: its JPEG goes back (the third rename) before the kill.
        name(Groups, Name, 3, true, 2),
        name(Groups, Name, 40, false, 2),
        // The CR2 of IMG_1024, the second batch's first group, fails; its JPEG goes back (the
        // 1539th rename), and the last rename is then still the run's kGroupRenames-th.
        name(Groups, Name, 1539, true, 1538),
        name(Groups, Name, kGroupRenames, true, 1538),
    };
    std::mt19937 generator(20261218);
    for (const TRunKind kind : {InPlace, Copy, DateFolders, Groups}) {
        const TKillCall call = kind == DateFolders ? Folder : Name;
        for (int i = 0; i < 2; ++i) {
            const int nth = std::uniform_int_distribution<int>(1, CallsOf(kind, call))(generator);
            cases.push_back(name(kind, call, nth, generator() % 2 == 1));
        }
    }
    return cases;
}

class UndoCliJournalKilledAnywhere : public UndoCliJournal, public testing::WithParamInterface<TKillCase> {
protected:
    // Every file and folder under the test's folder but the journal, with its content.
    std::map<std::string, std::string> Tree() const
    {
        std::map<std::string, std::string> tree;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(Temp.Path())) {
            const std::string path = entry.path().string();
            if (path == Journal)
                continue;
            tree[path] = entry.is_directory() ? "(folder)" : ReadWholeFile(path);
        }
        return tree;
    }
};

TEST_P(UndoCliJournalKilledAnywhere, UndoGivesEveryPhotoBackAndLeavesNothingElse)
{
    const TKillCase &kill = GetParam();
    for (int i = 0; i < kPhotos; ++i) {
        char stem[16], shot[24];
        std::snprintf(stem, sizeof stem, "IMG_%04d", i);
        std::snprintf(shot, sizeof shot, "2008:09:%02d %02d:%02d:%02d", 1 + i / 37, i / 120, i / 2 % 60, i % 60);
        const JpegBuilder photo = JpegBuilder().DateTimeOriginal(shot);
        Temp.Write("card/" + std::string(stem) + ".jpg", photo.Bytes());
        if (kill.Kind == TRunKind::Groups && i % 4 == 0) {
            Temp.Write("card/" + std::string(stem) + ".CR2", PhotoContainers::TiffAtStart(photo));
            Temp.Write("card/" + std::string(stem) + ".xmp", "<x:xmpmeta/>");
        }
    }
    // The save folder is the user's: the run makes no entry for it.
    std::filesystem::create_directory(Temp.Path() / "out");
    const std::map<std::string, std::string> before = Tree();
    std::vector<std::string> arguments = {"--journal", Journal, Temp.Dir() + "card"};
    if (kill.Kind == TRunKind::Copy)
        arguments.insert(arguments.begin(), {"--copy-to", Temp.Dir() + "out"});
    if (kill.Kind == TRunKind::DateFolders)
        arguments.insert(arguments.begin(), {"--folders", "YYYY/MM/DD"});

    const TChildEnd run = RunInChild([&](std::string &) {
        TKilledFileOps ops(kill.At, kill.FailName);
        return RunCli(ops, arguments);
    });
    ASSERT_FALSE(run.Exited) << "the run ended before its kill point";
    ASSERT_EQ(run.Code, SIGKILL);

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find(" 0 failed."), std::string::npos) << said;
    const std::map<std::string, std::string> after = Tree();
    std::string differences;
    for (const auto &[path, content] : after)
        if (const auto was = before.find(path); was == before.end() || was->second != content)
            differences += "new or changed: " + path + "\n";
    for (const auto &[path, content] : before)
        if (after.count(path) == 0)
            differences += "gone: " + path + "\n";
    EXPECT_EQ(differences, "");
    // Undone once and for all: a second undo finds nothing left.
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find("0 operations"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(, UndoCliJournalKilledAnywhere, testing::ValuesIn(KillCases()),
                         [](const auto &info) { return info.param.Name; });

} // namespace
