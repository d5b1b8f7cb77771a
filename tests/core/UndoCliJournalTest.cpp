// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliProgram.h"
#include "cli/TJournalFile.h"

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

// Dies the hard way just before its rename number KillAt, as a crash or a SIGKILL would stop
// the program between two file operations.
class TKilledFileOps : public TFileOps {
public:
    explicit TKilledFileOps(int killAt) : KillAt(killAt) {}

protected:
    int SysRenameNoReplace(const char *from, const char *to) override
    {
        if (++Calls == KillAt)
            ::raise(SIGKILL);
        return TFileOps::SysRenameNoReplace(from, to);
    }

private:
    int KillAt;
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
    EXPECT_NE(said.find("撤销已经完成，一共是3个，其中成功3个，失败0个。"), std::string::npos) << said;

    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_NE(said.find("撤销已经完成，一共是0个，其中成功0个，失败0个。"), std::string::npos) << said;
    EXPECT_EQ(Card(), before);
}

TEST_F(UndoCliJournal, AJournalCutShortByAKillUndoesWhatWasDone)
{
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "IMG_0004.jpg"})
        AddPhoto(name, "2008:09:11 14:05:09");
    const std::vector<std::string> before = Card();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TKilledFileOps killed(3);
        RunCli(killed, {"--journal", Journal, Temp.Dir() + "card"});
        ::_exit(0); // not reached: the third rename kills the child
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(Card(), (std::vector<std::string>{"20080911.140509(0002).jpg", "20080911.140509.jpg", "IMG_0003.jpg",
                                                "IMG_0004.jpg"}));
    std::vector<TRunJournalEntry> entries;
    std::string error;
    ASSERT_TRUE(TJournalFile::Read(Journal, entries, error)) << error;
    EXPECT_EQ(entries.size(), 2u);

    std::string said;
    EXPECT_EQ(RunCli(Ops, {"--undo", Journal}, &said), 0) << said;
    EXPECT_EQ(Card(), before);
}

} // namespace
