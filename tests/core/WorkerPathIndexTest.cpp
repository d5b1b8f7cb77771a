// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TFilePathIndex.h"

#include "model/TFileInfoList.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TFileInfo> Record(const std::string &dir, const std::string &baseName, const std::string &ext)
{
    auto record = std::make_unique<TFileInfo>();
    record->Dir = dir;
    record->BaseName = baseName;
    record->Ext = ext;
    return record;
}

// The index as the window uses it: registered with the work list before any record comes.
class PathIndex : public testing::Test {
protected:
    TFilePathIndex Index;
    TFileInfoList List;
    TObserverRegistration Told = List.AddObserver(&Index);
};

// Contains for an index that follows the records' moves (the window's) and for one that finds
// a record leaving by its keys (a single run's list).
class PathIndexContains : public testing::TestWithParam<bool> {
protected:
    PathIndexContains() { Index.SetMovesFollowed(GetParam()); }

    TFilePathIndex Index;
    TFileInfoList List;
    TObserverRegistration Told = List.AddObserver(&Index);
};

TEST_P(PathIndexContains, KeepsAPathWhileAnyRecordStillHasIt)
{
    // A copy into a folder can give a record the path of another listed record whose file
    // has since gone: removing one of the two must not forget the path.
    TFileInfo *first = List.AddRecord(Record("/photos/", "IMG_1", ".jpg"));
    TFileInfo *second = List.AddRecord(Record("/photos/", "IMG_1", ".jpg"));
    EXPECT_TRUE(Index.Contains("/photos/IMG_1.jpg"));
    // On a case-sensitive file system a name in other letters is another file.
    EXPECT_FALSE(Index.Contains("/Photos/Img_1.Jpg"));
    // Enough records after them to grow every map several times: the two stay filed.
    for (int i = 0; i < 1000; ++i)
        List.AddRecord(Record("/photos/", "DSC_" + std::to_string(i), ".jpg"));

    EXPECT_EQ(Index.FindStem("/photos/", "img_1"), first);
    List.RemoveRecord(first);
    EXPECT_TRUE(Index.Contains("/photos/IMG_1.jpg"));
    EXPECT_EQ(Index.FindStem("/photos/", "img_1"), second);
    List.RemoveRecord(second);
    EXPECT_FALSE(Index.Contains("/photos/IMG_1.jpg"));
    EXPECT_EQ(Index.FindStem("/photos/", "IMG_1"), nullptr);
    EXPECT_TRUE(Index.Contains("/photos/DSC_999.jpg"));
    // Dots in the stem, a name without one, and names that share only the stem.
    List.AddRecord(Record("/photos/", "a.b", ".jpg"));
    List.AddRecord(Record("/photos/", ".hidden", ""));
    EXPECT_TRUE(Index.Contains("/photos/a.b.jpg"));
    EXPECT_FALSE(Index.Contains("/photos/a.b.JPG"));
    EXPECT_FALSE(Index.Contains("/photos/a.b.jpg.xmp"));
    EXPECT_FALSE(Index.Contains("/photos/a.b"));
    EXPECT_FALSE(Index.Contains("/photos/DSC_999.jpeg"));
    EXPECT_FALSE(Index.Contains("/other/DSC_999.jpg"));
}

INSTANTIATE_TEST_SUITE_P(, PathIndexContains, testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "MovesFollowed" : "SingleRun"); });

TEST_F(PathIndex, FindsARecordByItsFileWhateverPathReachedIt)
{
    auto owned = Record("/photos/", "IMG_1", ".jpg");
    owned->Identity = {1, 42, 100, 5};
    TFileInfo *record = List.AddRecord(std::move(owned));
    List.AddRecord(Record("/photos/", "IMG_2", ".jpg")); // no identity: never matched

    EXPECT_TRUE(Index.ContainsFile({1, 42, 999, 7})); // the same file, since grown
    EXPECT_EQ(Index.FindFile({1, 42, 0, 0}), record);
    EXPECT_FALSE(Index.ContainsFile({2, 42, 100, 5})); // another device
    EXPECT_FALSE(Index.ContainsFile({}));

    // A copy run gives the record the copy's file.
    record->Identity = {1, 77, 100, 5};
    Index.RecordMoved(record);
    EXPECT_FALSE(Index.ContainsFile({1, 42, 100, 5}));
    EXPECT_EQ(Index.FindFile({1, 77, 100, 5}), record);
    List.RemoveRecord(record);
    EXPECT_FALSE(Index.ContainsFile({1, 77, 100, 5}));
}

TEST_F(PathIndex, FilesAMovedRecordUnderItsNewPathAndForgetsTheOld)
{
    TFileInfo *record = List.AddRecord(Record("/photos/", "IMG_1", ".jpg"));
    record->Dir = "/saved/";
    record->BaseName = "20080911.140509";
    Index.RecordMoved(record);
    EXPECT_FALSE(Index.Contains("/photos/IMG_1.jpg"));
    EXPECT_TRUE(Index.Contains("/saved/20080911.140509.jpg"));

    // Removal finds the record under the path it was filed with last.
    List.RemoveRecord(record);
    EXPECT_FALSE(Index.Contains("/saved/20080911.140509.jpg"));
}

// A run and an undo move records into and out of paths that other records hold: each path is
// known while any record has it, and each record is found under its last path only.
TEST_F(PathIndex, FilesRecordsMovedOntoAndAwayFromASharedPath)
{
    TFileInfo *first = List.AddRecord(Record("/photos/", "IMG_1", ".jpg"));
    TFileInfo *second = List.AddRecord(Record("/photos/", "IMG_1", ".jpg"));
    const auto move = [this](TFileInfo *record, const char *dir, const char *baseName) {
        record->Dir = dir;
        record->BaseName = baseName;
        Index.RecordMoved(record);
    };

    move(first, "/saved/", "20080911.140509");
    EXPECT_TRUE(Index.Contains("/photos/IMG_1.jpg"));
    EXPECT_EQ(Index.FindStem("/photos/", "IMG_1"), second);
    EXPECT_EQ(Index.FindStem("/saved/", "20080911.140509"), first);

    move(second, "/saved/", "20080911.140509");
    EXPECT_FALSE(Index.Contains("/photos/IMG_1.jpg"));
    EXPECT_EQ(Index.FindStem("/photos/", "IMG_1"), nullptr);

    move(first, "/photos/", "IMG_1");
    EXPECT_TRUE(Index.Contains("/saved/20080911.140509.jpg"));
    EXPECT_EQ(Index.FindStem("/saved/", "20080911.140509"), second);
    List.RemoveRecord(second);
    EXPECT_FALSE(Index.Contains("/saved/20080911.140509.jpg"));
    EXPECT_EQ(Index.FindStem("/photos/", "IMG_1"), first);
    List.RemoveRecord(first);
    EXPECT_FALSE(Index.Contains("/photos/IMG_1.jpg"));
}

TEST_F(PathIndex, IgnoresNewNamesAndRecordsThatAreNotListed)
{
    List.AddRecord(Record("/photos/", "IMG_1", ".jpg"));
    List.RebuildNames(); // lcRenamed: only the proposed name changes
    EXPECT_TRUE(Index.Contains("/photos/IMG_1.jpg"));

    TFileInfo stranger;
    stranger.Dir = "/elsewhere/";
    stranger.BaseName = "x";
    stranger.Ext = ".jpg";
    Index.RecordMoved(&stranger);
    EXPECT_FALSE(Index.Contains("/elsewhere/x.jpg"));
}

} // namespace
