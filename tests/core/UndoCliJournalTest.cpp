// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliProgram.h"
#include "core/TJournalFile.h"
#include "core/TRenameBatch.h"

#include "ChildProcess.h"
#include "FolderProbe.h"
#include "JpegBuilder.h"
#include "TempFolder.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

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

// Dies the hard way just before or just after its rename number KillAt, as a crash or a
// SIGKILL would stop the program between announcing an operation and recording its outcome.
class TKilledFileOps : public TFileOps {
public:
    TKilledFileOps(int killAt, bool afterRename) : KillAt(killAt), AfterRename(afterRename) {}

protected:
    int SysRenameNoReplace(const TAt &from, const TAt &to) override
    {
        const bool kill = ++Calls == KillAt;
        if (kill && !AfterRename)
            ::raise(SIGKILL);
        const int result = TFileOps::SysRenameNoReplace(from, to);
        if (kill)
            ::raise(SIGKILL);
        return result;
    }

private:
    int KillAt;
    bool AfterRename;
    int Calls = 0;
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

struct TKillPoint {
    int Rename;       // the rename (1 to 4) during which the run dies
    bool AfterRename; // after the rename itself, before its outcome is journalled
};

class UndoCliJournalKilled : public UndoCliJournal, public testing::WithParamInterface<TKillPoint> {};

TEST_P(UndoCliJournalKilled, AJournalCutShortByAKillUndoesEveryStepThatMayHaveHappened)
{
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "IMG_0004.jpg"})
        AddPhoto(name, "2008:09:11 14:05:09");
    const std::vector<std::string> before = Card();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TKilledFileOps killed(GetParam().Rename, GetParam().AfterRename);
        RunCli(killed, {"--journal", Journal, Temp.Dir() + "card"});
        ::_exit(0); // not reached: the rename kills the child
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(Card() == before, GetParam().Rename == 1 && !GetParam().AfterRename);
    std::vector<TRunJournalEntry> entries;
    int damagedLine = 0;
    ASSERT_FALSE(TJournalFile::Read(Journal, entries, damagedLine).Failed()) << damagedLine;
    // The whole batch was announced before its first rename; the renames finished before the
    // kill have their outcome, the one under way and those never begun have none.
    ASSERT_EQ(entries.size(), 4U);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[std::size_t(i)].Uncertain, i + 1 >= GetParam().Rename) << i;

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_EQ(Card(), before);
    EXPECT_NE(said.find("4 operations: 4 undone, 0 failed."), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(, UndoCliJournalKilled,
                         testing::Values(TKillPoint{1, false}, TKillPoint{1, true}, TKillPoint{2, false},
                                         TKillPoint{2, true}, TKillPoint{4, false}, TKillPoint{4, true}),
                         [](const auto &info) {
                             return "Rename" + std::to_string(info.param.Rename)
                                    + (info.param.AfterRename ? "Done" : "Begun");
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

// An undo killed right after it renamed a photo back, before it marked the step: the next
// undo finds that photo back and counts it undone, not failed.
TEST_F(UndoCliJournal, AnUndoKilledAfterAStepFindsItDoneTheNextTime)
{
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
        AddPhoto(name, "2008:09:11 14:05:09");
    const std::vector<std::string> before = Card();
    ASSERT_EQ(RunCli(Ops, {"--journal", Journal, Temp.Dir() + "card"}), 0);

    const TChildEnd killed = RunInChild([&](std::string &) {
        TKilledFileOps ops(2, true);
        return RunCli(ops, {"--undo", Journal});
    });
    ASSERT_FALSE(killed.Exited);
    ASSERT_EQ(killed.Code, SIGKILL);

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find("2 operations: 2 undone, 0 failed."), std::string::npos) << said;
    EXPECT_EQ(Card(), before);
}

} // namespace
