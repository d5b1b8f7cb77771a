// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis opens a photo once and takes the file's identity from that open: the record
// must still name the file a rename at that path would move (the link itself for a symbolic
// link), and the things that are no photo must fail rather than hang or be read.
#include "core/TRecordBuilder.h"
#include "base/HeadHash.h"
#include "platform/FileOps.h"

#include "JpegBuilder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The analysis hashes a photo's head from the read that brings in its EXIF data; an undo on
// re-attached media hashes the file again through TFileOps: both must agree, for a photo
// shorter than the head, one that fills it exactly, and one that goes on beyond it.
TEST(RecordBuilder, HashesAPhotosHeadAsTheUndoHashesTheFile)
{
    const TempFolder temp;
    const std::string photo = JpegBuilder().DateTimeOriginal("2008:09:11 14:05:09").Bytes();
    TRecordBuilder builder;
    for (const std::size_t size :
         {photo.size(), std::size_t(64 * 1024), std::size_t(64 * 1024 + 1), std::size_t(300000)}) {
        SCOPED_TRACE(size);
        std::string bytes = photo;
        for (std::size_t i = bytes.size(); i < size; ++i)
            bytes += static_cast<char>(i * 7);
        const std::string path = temp.Write("IMG_" + std::to_string(size) + ".jpg", bytes);
        std::unique_ptr<TFileInfo> record;
        ASSERT_EQ(builder.Build(path, record), 1);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::uint64_t expected = TFileOps::HeadHash(fd);
        ::close(fd);
        EXPECT_NE(record->HeadHash, 0u);
        EXPECT_EQ(record->HeadHash, expected);
    }
}

// Without a journal nothing reads the head hash: a builder asked to leave it out reads the
// photo all the same.
TEST(RecordBuilder, LeavesTheHeadHashOutWhenAskedTo)
{
    const TempFolder temp;
    const std::string path = temp.Write("IMG_0001.jpg", JpegBuilder().DateTimeOriginal("2008:09:11 14:05:09").Bytes());
    TRecordBuilder builder;
    builder.SetHeadHashes(false);
    std::unique_ptr<TFileInfo> full, lean;
    ASSERT_EQ(TRecordBuilder().Build(path, full), 1);
    ASSERT_EQ(builder.Build(path, lean), 1);
    EXPECT_NE(full->HeadHash, 0u);
    EXPECT_EQ(lean->HeadHash, 0u);
    EXPECT_TRUE(lean->HasExifDate);
    EXPECT_EQ(lean->ExifDate, full->ExifDate);
    EXPECT_EQ(lean->Identity, full->Identity);
}

// The command line builds its records without what only the window shows: everything a name,
// a time shift or a group reads must come out the same as with it.
TEST(RecordBuilder, LeavesOutOnlyTheShownTextsWhenAskedTo)
{
    const TempFolder temp;
    const std::string path = temp.Write("IMG_0001.jpg", JpegBuilder()
                                                            .Ifd0(ExifTag::Make, TiffValue::Ascii("Canon"))
                                                            .Model("Canon EOS 5D Mark IV")
                                                            .Software("Firmware 1.0.4")
                                                            .DateTimeOriginal("2008:09:11 14:05:09")
                                                            .DateTimeDigitized("2008:09:11 14:05:10")
                                                            .Iso(400)
                                                            .Flash(1)
                                                            .ApertureValue(28, 10)
                                                            .ExposureTime(1, 166)
                                                            .Bytes());
    std::unique_ptr<TFileInfo> full, lean;
    TRecordBuilder leanBuilder;
    leanBuilder.SetShownTexts(false);
    ASSERT_EQ(TRecordBuilder().Build(path, full), 1);
    ASSERT_EQ(leanBuilder.Build(path, lean), 1);

    EXPECT_EQ(full->Software, "Firmware 1.0.4");
    EXPECT_EQ(full->DigitizedDate, "2008:09:11 14:05:10");
    EXPECT_FALSE(full->Aperture.empty());
    EXPECT_FALSE(full->ExposureTime.empty());
    for (const std::string *shown : {&lean->OriginalDate, &lean->DigitizedDate, &lean->Software, &lean->Aperture,
                                     &lean->ExposureTime, &lean->ShutterSpeed})
        EXPECT_EQ(*shown, "");

    EXPECT_TRUE(lean->HasExifDate);
    EXPECT_EQ(lean->ExifDate, full->ExifDate);
    EXPECT_EQ(lean->SubSecond, full->SubSecond);
    EXPECT_EQ(lean->Make, "Canon");
    EXPECT_EQ(lean->CameraModel, full->CameraModel);
    EXPECT_EQ(lean->Lens, full->Lens);
    EXPECT_EQ(lean->ISO, "400");
    EXPECT_EQ(lean->Flash, full->Flash);
    EXPECT_EQ(lean->HeadHash, full->HeadHash);
    EXPECT_EQ(lean->Identity, full->Identity);
    EXPECT_TRUE(full->HasFileDate);

    // Without a shooting date the file date names the photo: it is read all the same.
    const std::string undated = temp.Write("IMG_0002.jpg", JpegBuilder().WithoutExif().Bytes());
    ASSERT_EQ(TRecordBuilder().Build(undated, full), 1);
    ASSERT_EQ(leanBuilder.Build(undated, lean), 1);
    ASSERT_TRUE(full->HasFileDate);
    EXPECT_TRUE(lean->HasFileDate);
    EXPECT_EQ(lean->FileDate, full->FileDate);
}

// The head hash is stored in journals: one written by an earlier version must still tell its
// files again, so the value of a fixed head never changes (an odd length, whole words and a
// tail; and the empty file).
TEST(RecordBuilder, HeadHashKeepsTheValuesStoredInEarlierJournals)
{
    std::uint8_t head[100];
    for (std::size_t i = 0; i < sizeof head; ++i)
        head[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(HeadHashOf(head, sizeof head), 0xc1dc8330c7527fc5ULL);
    EXPECT_EQ(HeadHashOf(head, 0), 0xecba3df2c3383c52ULL);
}

} // namespace
