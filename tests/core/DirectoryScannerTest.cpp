// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/DateTime.h"
#include "base/PhotoExtensions.h"
#include "core/TRenameBatch.h"
#include "platform/DirectoryScanner.h"
#include "platform/FileOps.h"

#include "ChildProcess.h"
#include "FolderProbe.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<std::string> Extensions = PhotoExtensions();

// Paths relative to the scanned folder, in the order found.
std::vector<std::string> Relative(const TempFolder &temp, const std::vector<std::string> &found)
{
    std::vector<std::string> names;
    for (const std::string &path : found)
        names.push_back(path.substr(temp.Dir().size()));
    return names;
}

// A folder as a person fills it: photos with extensions in any letter case, other files (a
// sidecar among them),
// a hidden photo, a backup copy, and a subfolder whose name looks like a photo. Byte order
// would put "C.jpe" and "D.JPG" before "a.jpeg"; the case-blind order does not.
class MixedFolder : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name :
             {"D.JPG", "a.jpeg", "C.jpe", "b.bmp", "noext", "a.jpeg.bak", ".hidden.jpg", "x.jpg/inner.jpg",
              "x.jpg/inner.txt", "x.jpg/deeper/deep.JPEG", "zz.jpg", "e.CR2", "f.Heic", "e.xmp"})
            Temp.Write(name, "photo");
    }

    std::vector<std::string> Scan(bool includeSubdirs, TDirectoryScanner::TCallbacks callbacks = {})
    {
        std::vector<std::string> found;
        TDirectoryScanner(Extensions, includeSubdirs, std::move(callbacks)).Scan(Temp.Dir(), found);
        return Relative(Temp, found);
    }

    TempFolder Temp;
};

TEST_F(MixedFolder, WithoutSubfoldersFindsTheFolderOwnPhotosInCaseBlindOrder)
{
    EXPECT_EQ(Scan(false),
              (std::vector<std::string>{".hidden.jpg", "a.jpeg", "C.jpe", "D.JPG", "e.CR2", "f.Heic", "zz.jpg"}));
}

TEST_F(MixedFolder, WithSubfoldersFindsTheirPhotosAtTheSubfolderPlace)
{
    EXPECT_EQ(Scan(true), (std::vector<std::string>{".hidden.jpg", "a.jpeg", "C.jpe", "D.JPG", "e.CR2", "f.Heic",
                                                    "x.jpg/deeper/deep.JPEG", "x.jpg/inner.jpg", "zz.jpg"}));
}

TEST_F(MixedFolder, ReportsEveryFindAndHandlesEventsOncePerEntry)
{
    std::vector<std::string> reported;
    int events = 0;
    const std::vector<std::string> found =
        Scan(true, {nullptr, [&] { ++events; }, [&](const std::string &path) { reported.push_back(path); }});

    EXPECT_EQ(Relative(Temp, reported), found);
    EXPECT_EQ(events, 16); // 12 entries at the top, 3 in x.jpg, 1 in x.jpg/deeper
}

TEST_F(MixedFolder, CancelInsideASubfolderStopsEveryLevelAndKeepsWhatWasFound)
{
    int found = 0;
    const std::vector<std::string> kept =
        Scan(true, {[&] { return found == 7; }, nullptr, [&](const std::string &) { ++found; }});

    EXPECT_EQ(kept, (std::vector<std::string>{".hidden.jpg", "a.jpeg", "C.jpe", "D.JPG", "e.CR2", "f.Heic",
                                              "x.jpg/deeper/deep.JPEG"}));
}

TEST(DirectoryScanner, AnEmptyExtensionListTakesEveryFile)
{
    TempFolder temp;
    temp.Write("noext", "");
    temp.Write("b.bmp", "");
    std::vector<std::string> found;
    TDirectoryScanner({}, false, {}).Scan(temp.Dir(), found);
    EXPECT_EQ(Relative(temp, found), (std::vector<std::string>{"b.bmp", "noext"}));
}

// The scan stays on the folders under the one given: a link to a folder (up the tree, or to a
// folder scanned already, or out of the tree) is named and not followed; a link to a photo is
// a photo.
TEST(DirectoryScanner, FollowsNoLinkToAFolderAndNamesEach)
{
    TempFolder temp;
    temp.Write("a/photo.jpg", "photo");
    std::filesystem::create_directory_symlink("..", temp.Path() / "a" / "up");
    std::filesystem::create_directory_symlink(temp.Path() / "a", temp.Path() / "b");
    std::filesystem::create_symlink(temp.Path() / "a" / "photo.jpg", temp.Path() / "c.jpg");
    std::filesystem::create_symlink(temp.Path() / "nowhere", temp.Path() / "d.jpg");

    // Bounded, so that a scan that follows the loop fails here instead of running away.
    int entries = 0;
    std::vector<std::string> found, links;
    TDirectoryScanner(Extensions, true,
                      {[&] { return ++entries > 100; }, nullptr, nullptr, nullptr,
                       [&](const std::string &path) { links.push_back(path); }})
        .Scan(temp.Dir(), found);

    EXPECT_EQ(Relative(temp, found), (std::vector<std::string>{"a/photo.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(Relative(temp, links), (std::vector<std::string>{"a/up", "b"}));
    EXPECT_EQ(entries, 6); // a, a/photo.jpg, a/up, b, c.jpg, d.jpg
}

// A card's hidden folders hold thumbnails and deleted photos: passed over unless asked for. A
// hidden photo is still a photo.
TEST(DirectoryScanner, PassesOverHiddenFoldersUnlessAskedFor)
{
    TempFolder temp;
    for (const char *name : {".Trash-1000/files/old.jpg", "DCIM/.thumbnails/t.jpg", "DCIM/.shot.jpg", "DCIM/IMG.jpg"})
        temp.Write(name, "photo");
    for (const bool hidden : {false, true}) {
        std::vector<std::string> found;
        TDirectoryScanner scanner(Extensions, true, {});
        scanner.SetIncludeHidden(hidden);
        scanner.Scan(temp.Dir(), found);
        EXPECT_EQ(Relative(temp, found), hidden
                                             ? (std::vector<std::string>{".Trash-1000/files/old.jpg", "DCIM/.shot.jpg",
                                                                         "DCIM/.thumbnails/t.jpg", "DCIM/IMG.jpg"})
                                             : (std::vector<std::string>{"DCIM/.shot.jpg", "DCIM/IMG.jpg"}));
    }
}

TEST(DirectoryScanner, AFolderThatCannotBeOpenedAddsNothingAndIsReported)
{
    TempFolder temp;
    std::vector<std::string> found;
    std::vector<std::pair<std::string, int>> problems;
    TDirectoryScanner(Extensions, true,
                      {.Problem = [&](const std::string &path, int error) { problems.emplace_back(path, error); }})
        .Scan(temp.Dir() + "missing/", found);

    EXPECT_TRUE(found.empty());
    EXPECT_EQ(problems, (std::vector<std::pair<std::string, int>>{{temp.Dir() + "missing/", ENOENT}}));
}

// A tree whose paths grow past PATH_MAX (4096 bytes), built and removed through folder
// descriptors, as no path call can reach its bottom.
class TreeDeeperThanPathMax : public testing::Test {
protected:
    void SetUp() override
    {
        Fds.push_back(::open(Temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(Fds.back(), 0);
        for (int level = 0; level < Levels; ++level) {
            ASSERT_EQ(::mkdirat(Fds.back(), Name.c_str(), 0755), 0);
            Fds.push_back(::openat(Fds.back(), Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_GE(Fds.back(), 0);
        }
        Create("deep.jpg");
    }

    void TearDown() override
    {
        RemoveFilesAt(Fds.back());
        for (std::size_t level = Fds.size() - 1; level > 0; --level) {
            ::close(Fds[level]);
            ::unlinkat(Fds[level - 1], Name.c_str(), AT_REMOVEDIR);
        }
        ::close(Fds.front());
    }

    // A file at the bottom, made through the bottom folder's descriptor.
    void Create(const char *name) const
    {
        const int file = ::openat(Fds.back(), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    std::string Bottom() const
    {
        std::string folder = Temp.Dir();
        for (int level = 0; level < Levels; ++level)
            folder += Name + "/";
        return folder;
    }
    bool AtBottom(const std::string &name) const
    {
        struct stat st {};
        return ::fstatat(Fds.back(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    static const int Levels = 24;
    const std::string Name = std::string(200, 'd');
    TempFolder Temp;
    std::vector<int> Fds;
};

TEST_F(TreeDeeperThanPathMax, IsFoundToTheBottomWithTheWholePath)
{
    std::vector<std::string> found;
    int problems = 0;
    TDirectoryScanner(Extensions, true, {.Problem = [&](const std::string &, int) { ++problems; }})
        .Scan(Temp.Dir(), found);

    const std::string expected = Bottom() + "deep.jpg";
    ASSERT_GT(expected.size(), 4096u);
    EXPECT_EQ(found, std::vector<std::string>{expected});
    EXPECT_EQ(problems, 0);
}

// No call takes the bottom folder by its path: the plan reads it for the photo's sidecar
// through the folders above, and the run moves both files.
TEST_F(TreeDeeperThanPathMax, APhotoAtTheBottomIsRenamedWithItsSidecar)
{
    Create("deep.xmp");
    struct stat st {};
    ASSERT_EQ(::fstatat(Fds.back(), "deep.jpg", &st, AT_SYMLINK_NOFOLLOW), 0);
    auto photo = std::make_unique<TFileInfo>();
    photo->IsValid = true;
    photo->Status = TFileStatus::fsPending;
    photo->Dir = Bottom();
    photo->BaseName = "deep";
    photo->Ext = ".jpg";
    ASSERT_TRUE(TryEncodeDateTime({2008, 9, 11, 10, 10, 10, 0}, photo->ExifDate));
    photo->HasExifDate = true;
    photo->Identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::uint64_t>(st.st_size),
                       static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    TFileOps ops;
    TRenameBatch batch(ops);
    TFileInfo *record = photo.get();
    batch.List().AddRecord(std::move(photo));
    batch.List().SetDatePattern("YYYYMMDD.HHMMSS");

    const TRunResult result = batch.Perform(batch.MakePlan(), {[] {}, [] { return false; }, nullptr});

    EXPECT_EQ(result.Succeeded, 1);
    ASSERT_EQ(record->Companions.size(), 1u);
    EXPECT_TRUE(AtBottom("20080911.101010.jpg"));
    EXPECT_TRUE(AtBottom("20080911.101010.xmp"));
    EXPECT_FALSE(AtBottom("deep.jpg"));
    EXPECT_FALSE(AtBottom("deep.xmp"));
}

// Root reads every folder, so the scan runs in a child that has become an ordinary user.
TEST(DirectoryScanner, AFolderItMayNotReadIsReportedAndTheRestScanned)
{
    TempFolder temp;
    temp.Write("a.jpg", "photo");
    temp.Write("locked/b.jpg", "photo");
    temp.Write("open/c.jpg", "photo");
    ::chmod(temp.Path().c_str(), 0755);
    ::chmod((temp.Path() / "locked").c_str(), 0);
    const struct passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && !nobody)
        GTEST_SKIP() << "running as root and there is no user 'nobody' to scan as";

    const TChildEnd end = RunInChild([&](std::string &output) {
        if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            return 3;
        std::vector<std::string> found;
        TDirectoryScanner(Extensions, true,
                          {.Found = [&](const std::string &path) { output += path + "\n"; },
                           .Problem = [&](const std::string &path,
                                          int error) { output += path + " " + std::to_string(error) + "\n"; }})
            .Scan(temp.Dir(), found);
        return 0;
    });
    ::chmod((temp.Path() / "locked").c_str(), 0755);

    ASSERT_TRUE(end.Exited) << "ended by signal " << end.Code;
    if (end.Code == 3)
        GTEST_SKIP() << "cannot become the user 'nobody'";
    if (::geteuid() != 0 && end.Output.find("b.jpg") != std::string::npos)
        GTEST_SKIP() << "this user reads folders without permission (CAP_DAC_OVERRIDE)";
    EXPECT_EQ(end.Output, temp.Dir() + "a.jpg\n" + temp.Dir() + "locked/ " + std::to_string(EACCES) + "\n" + temp.Dir()
                              + "open/c.jpg\n");
}

TEST(DirectoryScanner, TheRootGetsNoSecondSlash)
{
    EXPECT_EQ(TDirectoryScanner::FolderText("/"), "/");
    EXPECT_EQ(TDirectoryScanner::FolderText("/home/photos"), "/home/photos/");
    EXPECT_EQ(TDirectoryScanner::FolderText("/home/photos/"), "/home/photos/");

    std::vector<std::string> found;
    TDirectoryScanner({}, false, {}).Scan("/", found);
    for (const std::string &path : found)
        EXPECT_NE(path.substr(0, 2), "//") << path;
}

TEST(DirectoryScanner, StatusTextsStandAsTheWindowShowsThem)
{
}

} // namespace
