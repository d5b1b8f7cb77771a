// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliOptions.h"
#include "cli/TCliProgram.h"

#include "TempFolder.h"
#include "platform/FileOps.h"

#include <cctype>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the command line at two levels: what the option parser stores for arguments it accepts,
// and what the whole program returns and prints. The first test calls Parse and reads the fields
// it filled. The second is driven by a table of argument lists, each run through Main with string
// streams in place of the console and a new temporary folder in place of the word TEMP. A function
// derives each case's test name from its arguments and its place in the table.
TEST(CliOptions, ReadsEveryOptionInBothSpellings)
{
    TCliOptions options;
    // Both ways of giving a value appear here, as the next argument and after "=". The "--" near
    // the end matters: without it "-b.jpg" would be read as an option and not as a path.
    ASSERT_TRUE(options.Parse({"-p",
                               "yyyymmdd_hh",
                               "--prefix",
                               "照片",
                               "--without-date=file-date",
                               "-c",
                               "out",
                               "-r",
                               "-n",
                               "--json",
                               "--shift",
                               "+1:00",
                               "--folders",
                               "YYYY/YYYY-MM-DD",
                               "--shift=Canon Canon EOS 5D=-1 00:00:30",
                               "--shift",
                               "-00:30",
                               "a.jpg",
                               "--",
                               "-b.jpg"}))
        << options.Error;
    EXPECT_EQ(options.Action, TCliOptions::TAction::Rename);
    // The pattern was given in lower case and is stored in upper case.
    EXPECT_EQ(options.DatePattern, "YYYYMMDD_HH");
    EXPECT_EQ(options.Prefix, "照片");
    EXPECT_EQ(options.WithoutDate, TNoExifChoice::ncFileDate);
    // A later shift for all replaces an earlier one; a camera's own stands beside it.
    EXPECT_EQ(options.Shifts.ForAll(), -1800);
    // Shifts are held in seconds and the sign covers the whole value: -1 00:00:30 is -(86400 + 30)
    // = -86430, just as -00:30 above is -(30 * 60) = -1800. The camera name itself contains spaces
    // and ends at the "=".
    EXPECT_EQ(options.Shifts.OwnShift("Canon Canon EOS 5D"), -86430);
    EXPECT_EQ(options.CopyTo, "out");
    EXPECT_EQ(options.Folders.Pattern(), "YYYY/YYYY-MM-DD");
    EXPECT_TRUE(options.Recursive && options.DryRun && options.Json);
    EXPECT_EQ(options.Paths, (std::vector<std::string>{"a.jpg", "-b.jpg"}));

    TCliOptions defaults;
    ASSERT_TRUE(defaults.Parse({"--pattern=none", "--prefix=P", "x"}));
    // The word "none" is stored as an empty pattern, not as text.
    EXPECT_EQ(defaults.DatePattern, "");
    EXPECT_EQ(defaults.WithoutDate, TNoExifChoice::ncKeepName);
    EXPECT_EQ(defaults.Shifts.ForAll(), 0);
    EXPECT_TRUE(defaults.Folders.IsNone());

    TCliOptions byName;
    ASSERT_TRUE(byName.Parse({"--without-date", "name", "x"}));
    EXPECT_EQ(byName.WithoutDate, TNoExifChoice::ncFileName);
    EXPECT_EQ(defaults.CopyTo, "");
}

// One run of the program. Said is only a fragment of the expected output, so a row can leave out
// text that varies, such as the temporary folder's path.
struct TUsageCase {
    std::vector<std::string> Arguments;
    int Code;
    const char *Said; // on stdout for 0, on stderr otherwise
};

class CliUsage : public testing::TestWithParam<TUsageCase> {};

TEST_P(CliUsage, EndsWithItsExitCodeAndSaysWhy)
{
    TempFolder temp;
    std::vector<std::string> arguments;
    for (const std::string &argument : GetParam().Arguments)
        arguments.push_back(argument == "TEMP" ? temp.Path().string() : argument);
    TFileOps ops;
    std::ostringstream out, err;

    const int code = TCliProgram(ops, out, err, false).Main(arguments);

    EXPECT_EQ(code, GetParam().Code);
    const std::string said = code == 0 ? out.str() : err.str();
    EXPECT_NE(said.find(GetParam().Said), std::string::npos) << said;
    // A usage error must leave stdout empty, so that nothing reading the results takes the message
    // for one of them.
    if (code == 2) {
        EXPECT_EQ(out.str(), "");
    }
}

// A row's index becomes part of its test name, so a row inserted in the middle renames the tests
// of all rows after it. Rows that expect 0 are matched against stdout, the others against stderr.
// Where TEMP stands for a PATH it is an empty folder, which on its own is a successful run over 0
// files.
const TUsageCase UsageCases[] = {
    {{"--help"}, 0, "Usage: quillmark-cli [OPTION]... PATH..."},
    {{"-V"}, 0, "quillmark-cli (Quillmark) 1.0.0.0\nCopyright (C) "},
    {{"--version"}, 0, "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"},
    {{"TEMP"}, 0, "0 files: 0 renamed, 0 left alone, 0 failed."},
    {{}, 2, "no PATH given"},
    {{"--bogus", "TEMP"}, 2, "unknown option '--bogus'"},
    {{"TEMP", "-p"}, 2, "option '-p' needs a value"},
    {{"-p", "YYYYMMDDHH", "TEMP"}, 2, "unknown date pattern 'YYYYMMDDHH'"},
    {{"--without-date", "skip", "TEMP"}, 2, "--without-date takes 'keep', 'file-date' or 'name'"},
    {{"--shift", "1 hour", "TEMP"}, 2, "--shift takes [MAKE MODEL=]+-[D ]HH:MM[:SS], not '1 hour'"},
    {{"--shift", "Canon=+25:00", "TEMP"}, 2, "--shift takes"},
    {{"TEMP", "--shift"}, 2, "option '--shift' needs a value"},
    {{"--json=yes", "TEMP"}, 2, "option '--json' takes no value"},
    {{"--folders", "YYYY/mm", "TEMP"}, 2, "--folders takes YYYY, MM, DD, '-' and '/', such as YYYY/MM, not 'YYYY/mm'"},
    {{"--folders=/YYYY", "TEMP"}, 2, "--folders takes"},
    {{"TEMP", "--folders"}, 2, "option '--folders' needs a value"},
    {{"/no/such/folder"}, 2, "cannot access '/no/such/folder': No such file or directory"},
    {{"TEMP", "/no/such/photo.jpg"}, 2, "cannot access '/no/such/photo.jpg'"},
    {{"--copy-to", "/no/such/folder", "TEMP"}, 2, "cannot copy into '/no/such/folder'"},
    {{"--undo", "journal", "TEMP"}, 2, "--undo takes a journal and no PATH"},
    {{"--undo", "/no/such/journal"}, 2, "cannot undo: /no/such/journal"},
    {{"-n", "--journal", "j", "TEMP"}, 2, "--dry-run changes nothing"},
    {{"--journal", "TEMP", "TEMP"}, 2, "cannot create the journal"},
    {{"--journal", "", "TEMP"}, 2, "--journal needs a file"},
    {{"-p", "none", "TEMP"}, 2, "-p none names every file after the prefix alone: give a --prefix"},
    {{"-p", "none", "--prefix=", "TEMP"}, 2, "give a --prefix"},
    {{"--prefix", "a/b", "TEMP"}, 2, "--prefix must not contain '/'"},
    {{"--prefix", "new\nline", "TEMP"}, 2, "--prefix must not contain the control character 0x0A"},
    {{"--prefix", "del\x7f", "TEMP"}, 2, "--prefix must not contain the control character 0x7F"},
    {{"--prefix", "a?", "TEMP"}, 2, "--prefix must not contain '?' (Windows file systems forbid it)"},
    {{"--prefix", "back\\slash", "TEMP"}, 2, "--prefix must not contain '\\'"},
    {{"--prefix", "trailing.", "TEMP"}, 2, "--prefix must not end with a dot"},
    {{"--prefix", "trailing ", "TEMP"}, 2, "--prefix must not end with a space"},
    // Given twice, which one was meant is not known.
    {{"--journal", "a", "--journal", "b", "TEMP"}, 2, "option '--journal' given twice"},
    {{"-c", "a", "--copy-to=b", "TEMP"}, 2, "option '--copy-to' given twice"},
    {{"-p", "YYYY", "--pattern", "YYYYMM", "TEMP"}, 2, "option '--pattern' given twice"},
    // Only a regular file is a journal.
    {{"--undo", "TEMP"}, 2, ": Is a directory"},
    {{"--undo", "/dev/zero"}, 2, "cannot undo: /dev/zero: not a regular file"},
};

// Each case is named after its arguments, their other characters as "_", and its place in the
// table, since two may differ only in a character ("trailing." and "trailing ").
std::string UsageCaseName(const testing::TestParamInfo<TUsageCase> &info)
{
    // GoogleTest accepts only ASCII letters, digits and underscores in these names, and they must
    // be unique. A run of other characters becomes one "_", and none is put at the start:
    // "--shift", "1 hour", "TEMP" at index 9 gives "shift_1_hour_TEMP_9".
    std::string name;
    for (const std::string &argument : info.param.Arguments) {
        for (const char c : argument) {
            // The cast is needed because isalnum is undefined for negative values other than EOF,
            // which a plain char above 0x7F can be.
            const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
            if (letter || (!name.empty() && name.back() != '_'))
                name += letter ? c : '_';
        }
        if (!name.empty() && name.back() != '_')
            name += '_';
    }
    // A row without arguments leaves the name empty and gets a word of its own, here
    // "NoArguments_4".
    return (name.empty() ? std::string("NoArguments_") : name) + std::to_string(info.index);
}

// The empty first argument leaves out the instantiation prefix, so the tests are listed as
// CliUsage.EndsWithItsExitCodeAndSaysWhy/ followed by the case name.
INSTANTIATE_TEST_SUITE_P(, CliUsage, testing::ValuesIn(UsageCases), UsageCaseName);

} // namespace
