// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis opens a photo once and takes the file's identity from that open: the record
// must still name the file a rename at that path would move (the link itself for a symbolic
// link), and the things that are no photo must fail rather than hang or be read.
#include "core/TRecordBuilder.h"
#include "platform/FileOps.h"

#include "JpegBuilder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

struct TBuildCase {
    const char *Name;
    // Puts the thing to analyse at path, beside the photo "photo.jpg" in the same folder.
    void (*Make)(const std::string &folder, const std::string &path);
    int Outcome;
};

void PrintTo(const TBuildCase &row, std::ostream *out)
{
    *out << row.Name;
}

const TBuildCase BuildCases[] = {
    {"Photo",
     [](const std::string &folder, const std::string &path) { std::filesystem::copy_file(folder + "photo.jpg", path); },
     1},
    {"LinkToAPhoto",
     [](const std::string &, const std::string &path) { std::filesystem::create_symlink("photo.jpg", path); }, 1},
    {"FolderNamedLikeAPhoto",
     [](const std::string &, const std::string &path) { std::filesystem::create_directory(path); }, -1},
    {"NamedPipeNamedLikeAPhoto", [](const std::string &, const std::string &path) { ::mkfifo(path.c_str(), 0600); },
     -1},
    {"Gone", [](const std::string &, const std::string &) {}, -1},
};

class RecordBuilderCase : public testing::TestWithParam<TBuildCase> {};

TEST_P(RecordBuilderCase, IdentifiesWhatARenameWouldMoveAndReadsThePhotoBehindIt)
{
    const TBuildCase &row = GetParam();
    const TempFolder temp;
    temp.Write("photo.jpg", JpegBuilder().DateTimeOriginal("2008:09:11 14:05:09").Bytes());
    const std::string path = temp.Dir() + "IMG_0001.jpg";
    row.Make(temp.Dir(), path);

    std::unique_ptr<TFileInfo> record;
    ASSERT_EQ(TRecordBuilder().Build(path, record), row.Outcome);
    if (row.Outcome != 1)
        return;
    TFileIdentity atPath;
    ASSERT_EQ(TFileOps().Identify(path, atPath), 0);
    EXPECT_EQ(record->Identity, atPath);
    EXPECT_TRUE(record->HasExifDate);
    EXPECT_EQ(record->OriginalDate, "2008:09:11 14:05:09");
    EXPECT_TRUE(record->HasFileDate);
}

INSTANTIATE_TEST_SUITE_P(, RecordBuilderCase, testing::ValuesIn(BuildCases),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
