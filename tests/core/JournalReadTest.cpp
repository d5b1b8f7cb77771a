// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a journal back: which operations are still to undo, in what state, and which texts
// are no journal (with the line that shows it).

#include "core/TJournalFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct TReadCase {
    const char *Name;
    std::string Lines; // after the header
    // The entries left, each as "<old>><new> <kind>", kind: done <inode> / uncertain / folder
    // <inode> / folder?
    std::vector<std::string> Left;
    int DamagedLine = 0; // the line that shows the text is no journal; 0 for a journal
};

std::string Shown(const TRunJournalEntry &entry)
{
    std::string shown = entry.OldPath + ">" + entry.NewPath + " ";
    if (entry.IsFolder())
        return shown + (entry.Uncertain ? "folder?" : "folder " + std::to_string(entry.Result.Inode));
    return shown + (entry.Uncertain ? "uncertain" : "done " + std::to_string(entry.Result.Inode));
}

const TReadCase ReadCases[] = {
    {"DoneIsLeftWithTheFileItMade", "I R 0 1 10 5 7 /a/x /a/y 99\nD 1 11 5 7 /a/x /a/y\n", {"/a/x>/a/y done 11"}},
    {"AnnouncedOnlyIsUncertain", "I R 0 1 10 5 7 /a/x /a/y\n", {"/a/x>/a/y uncertain"}},
    {"FailedAndUndoneAreGone",
     "I R 0 1 10 5 7 /a/x /a/y\nF /a/x /a/y\nI C 0 1 12 5 7 /a/z /b/z\nD 1 13 5 7 /a/z /b/z\nU /a/z /b/z\n",
     {}},
    // The same two paths twice: an outcome closes the latest announced one, an undo mark takes
    // back the latest one still open, done or not.
    {"SamePathsTwiceMatchTheLatest",
     "I R 0 1 10 5 7 /a/x /a/y\nI R 0 1 20 5 7 /a/x /a/y\nD 1 21 5 7 /a/x /a/y\nD 1 11 5 7 /a/x /a/y\n"
     "U /a/x /a/y\n",
     {"/a/x>/a/y done 11"}},
    {"AFolderAnnouncedThenMadeIsOneEntry", "N /a/2019\nM 1 40 /a/2019\n", {"/a/2019>/a/2019 folder 40"}},
    {"AFolderAnnouncedOnlyIsUncertain", "N /a/2019\n", {"/a/2019>/a/2019 folder?"}},
    {"EscapedBytesComeBack", "I R 0 1 10 5 7 /a/x%20y%25 /a/%0Az\n", {"/a/x y%>/a/\nz uncertain"}},
    {"ALastLineCutShortIsIgnored", "I R 0 1 10 5 7 /a/x /a/y\nD 1 11 5", {"/a/x>/a/y uncertain"}},
    {"BlanksBetweenFieldsCountAsOne", "I R 0  1 10 5 7\t/a/x /a/y\n", {"/a/x>/a/y uncertain"}},
    {"AnOutcomeOfNothingAnnounced", "D 1 11 5 7 /a/x /a/y\n", {}, 2},
    {"AnUndoMarkOfNothingOpen", "I R 0 1 10 5 7 /a/x /a/y\nU /a/x /a/y\nU /a/x /a/y\n", {}, 4},
    {"AnUnknownKind", "X /a/x /a/y\n", {}, 2},
    {"AnExtraField", "I R 0 1 10 5 7 /a/x /a/y 99 1\n", {}, 2},
    {"ANumberWithLetters", "I R 0 1 1x 5 7 /a/x /a/y\n", {}, 2},
    {"ANegativeInode", "I R 0 1 -1 5 7 /a/x /a/y\n", {}, 2},
    {"AStatusOutOfRange", "I R 3 1 10 5 7 /a/x /a/y\n", {}, 2},
    {"ACutEscape", "I R 0 1 10 5 7 /a/x /a/y%4\n", {}, 2},
    {"AMissingPath", "I R 0 1 10 5 7 /a/x\n", {}, 2},
    {"AnEmptyLine", "I R 0 1 10 5 7 /a/x /a/y\n\n", {}, 3},
};

class JournalRead : public testing::TestWithParam<TReadCase> {};

TEST_P(JournalRead, LeavesTheOpenOperationsOrNamesTheDamagedLine)
{
    TempFolder temp;
    const std::string path = temp.Dir() + "run.journal";
    std::ofstream(path) << "quillmark-journal 2\n" << GetParam().Lines;
    std::vector<TRunJournalEntry> entries;
    int damagedLine = 0;
    const TFailure failure = TJournalFile::Read(path, entries, damagedLine);
    EXPECT_EQ(damagedLine, GetParam().DamagedLine);
    ASSERT_EQ(failure.Failed(), GetParam().DamagedLine != 0);
    if (failure.Failed())
        return;
    std::vector<std::string> left;
    for (const TRunJournalEntry &entry : entries)
        left.push_back(Shown(entry));
    EXPECT_EQ(left, GetParam().Left);
}

INSTANTIATE_TEST_SUITE_P(, JournalRead, testing::ValuesIn(ReadCases),
                         [](const testing::TestParamInfo<TReadCase> &info) { return info.param.Name; });

TEST(JournalReadHead, KeepsTheHeadHashOfAnIntent)
{
    TempFolder temp;
    const std::string path = temp.Dir() + "run.journal";
    std::ofstream(path) << "quillmark-journal 2\nI C 2 1 10 5 -7 /a/x /b/x 18446744073709551615\n";
    std::vector<TRunJournalEntry> entries;
    int damagedLine = 0;
    ASSERT_FALSE(TJournalFile::Read(path, entries, damagedLine).Failed()) << damagedLine;
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].Head, 18446744073709551615U);
    EXPECT_EQ(entries[0].Source.MTimeNs, -7);
    EXPECT_EQ(entries[0].Operation, TRunOperation::roCopy);
    EXPECT_EQ(entries[0].PreviousStatus, static_cast<TFileStatus>(2));
}

} // namespace
