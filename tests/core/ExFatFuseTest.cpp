// SPDX-License-Identifier: GPL-3.0-or-later

// The never-replace operations on real exFAT and FAT file systems mounted through FUSE, which
// have neither RENAME_NOREPLACE nor hard links: the placeholder way, end to end. exFAT needs
// root, /dev/fuse, a loop device and Debian's exfat-fuse and exfatprogs; FAT needs /dev/fuse
// and Debian's fusefat and dosfstools; each is skipped otherwise.
#include "cli/TCliProgram.h"
#include "platform/FileOps.h"

#include "FolderProbe.h"
#include "JpegBuilder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tool's full path: sbin folders are often missing from a test's PATH.
std::string FindTool(const std::string &name)
{
    for (const char *folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
        if (::access((folder + name).c_str(), X_OK) == 0)
            return folder + name;
    return {};
}

bool RunQuietly(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Capture(const std::string &command)
{
    std::string output;
    if (FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// A 64 MiB exFAT image on a loop device, mounted with exfat-fuse; unmounted and detached
// whatever the test did.
class ExFatThroughFuse : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string mkfs = FindTool("mkfs.exfat"), mount = FindTool("mount.exfat-fuse"),
                          losetup = FindTool("losetup");
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting an exFAT image needs root";
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse or no loop devices here";
        if (mkfs.empty() || mount.empty() || losetup.empty())
            GTEST_SKIP() << "exfat-fuse, exfatprogs or losetup is not installed";

        const std::string image = Temp.Dir() + "exfat.img";
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 64 << 20);
        ASSERT_TRUE(RunQuietly(mkfs + " " + image));
        Loop = Capture(losetup + " -f --show " + image);
        ASSERT_EQ(Loop.rfind("/dev/loop", 0), 0u) << "losetup gave '" << Loop << "'";
        std::filesystem::create_directory(Mount);
        ASSERT_TRUE(RunQuietly(mount + " " + Loop + " " + Mount));
        Mounted = true;
        std::filesystem::create_directory(Card);
    }

    // Here, not in TearDown, so that the image goes even when SetUp stopped halfway. A
    // mount still busy is detached lazily rather than left behind.
    ~ExFatThroughFuse() override
    {
        if (Mounted && !RunQuietly("umount " + Mount)) {
            ADD_FAILURE() << "cannot unmount " << Mount;
            RunQuietly("umount -l " + Mount);
        }
        if (!Loop.empty() && !RunQuietly(FindTool("losetup") + " -d " + Loop))
            ADD_FAILURE() << "cannot detach " << Loop;
    }

    // The card ejected and put back: exfat-fuse numbers its inodes anew.
    void Remount()
    {
        ASSERT_TRUE(RunQuietly("umount " + Mount));
        ASSERT_TRUE(RunQuietly(FindTool("mount.exfat-fuse") + " " + Loop + " " + Mount));
    }

    std::string Write(const std::string &name, const std::string &bytes) const
    {
        const std::string path = Card + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TFileIdentity IdentityOf(const std::string &path)
    {
        TFileIdentity identity;
        EXPECT_EQ(Ops.Identify(path, identity), 0) << path;
        return identity;
    }

    TempFolder Temp;
    const std::string Mount = Temp.Dir() + "mnt";
    const std::string Card = Mount + "/card/";
    std::string Loop;
    bool Mounted = false;
    TFileOps Ops;
};

TEST_F(ExFatThroughFuse, RenameAndCopyClaimNamesByPlaceholderAndNeverTakeADecoys)
{
    const std::string first = Write("IMG_0001.jpg", "photo one");
    const std::string second = Write("IMG_0002.jpg", "photo two");
    const std::string decoy = Write("20080911.140509.jpg", "decoy");
    const TFileIdentity firstIdentity = IdentityOf(first), secondIdentity = IdentityOf(second);

    // In place, the first planned name is taken by the decoy.
    EXPECT_EQ(Ops.RenameNoReplace(first, decoy, &firstIdentity).Error, EEXIST);
    const TFileOpResult renamed = Ops.RenameNoReplace(second, Card + "20080911.140510.jpg", &secondIdentity);
    ASSERT_TRUE(renamed.Ok()) << renamed.ErrorText();
    EXPECT_EQ(renamed.Way, TNoReplaceWay::Placeholder);
    EXPECT_TRUE(Ops.NeededPlaceholder(Card));
    EXPECT_EQ(renamed.Identity, IdentityOf(Card + "20080911.140510.jpg"));

    // A copy onto the decoy fails too; one to a free name arrives whole.
    EXPECT_EQ(Ops.CopyNoReplace(first, decoy, &firstIdentity).Error, EEXIST);
    const std::string copy = Card + "20080911.140511.jpg";
    const TFileOpResult copied = Ops.CopyNoReplace(first, copy, &firstIdentity);
    ASSERT_TRUE(copied.Ok()) << copied.ErrorText();
    EXPECT_EQ(copied.Way, TNoReplaceWay::Placeholder);
    EXPECT_EQ(ReadWholeFile(copy), "photo one");
    EXPECT_EQ(copied.Identity, IdentityOf(copy));

    // The undo of the copy takes the copy, and a stale identity takes nothing.
    EXPECT_EQ(Ops.RemoveIfSame(decoy, copied.Identity), TFileOpResult::Changed);
    EXPECT_EQ(Ops.RemoveIfSame(copy, copied.Identity), 0);

    EXPECT_EQ(Ops.RemoveLeftoverCopies(Card), 0);
    EXPECT_EQ(FolderEntries(Card),
              (std::vector<std::string>{"20080911.140509.jpg", "20080911.140510.jpg", "IMG_0001.jpg"}));
    EXPECT_EQ(ReadWholeFile(decoy), "decoy");
    EXPECT_EQ(ReadWholeFile(first), "photo one");
    EXPECT_EQ(ReadWholeFile(Card + "20080911.140510.jpg"), "photo two");
}

// A run into date folders on the card, the card ejected and put back, and the undo: each
// photo is known again by its size, time and first bytes, goes back, and the folders go.
TEST_F(ExFatThroughFuse, AnUndoAfterTheCardCameBackKnowsThePhotosAgain)
{
    Write("IMG_0001.jpg", JpegBuilder().DateTimeOriginal("2008:09:11 14:05:09").Bytes());
    Write("IMG_0002.jpg", JpegBuilder().DateTimeOriginal("2009:01:01 00:07:03").Bytes());
    const std::vector<std::string> before = FolderEntries(Card);
    const std::string journal = Temp.Dir() + "run.journal";
    std::ostringstream out, err;
    ASSERT_EQ(TCliProgram(Ops, out, err, false).Main({"--journal", journal, "--folders", "YYYY/MM", Card}), 0)
        << err.str();
    ASSERT_EQ(FolderEntries(Card), (std::vector<std::string>{"2008", "2009"}));
    Remount();

    TFileOps ops;
    std::ostringstream undoOut, undoErr;
    EXPECT_EQ(TCliProgram(ops, undoOut, undoErr, false).Main({"--undo", journal}), 0) << undoOut.str() << undoErr.str();

    EXPECT_NE(undoOut.str().find("2 operations: 2 undone, 0 failed.\n2 of them on media re-attached"),
              std::string::npos)
        << undoOut.str();
    EXPECT_EQ(FolderEntries(Card), before);
}

// Counts the renames after which a file on the card had been hidden: libfuse keeps a file
// that a rename replaces while it is still open under a .fuse_hidden name until its
// descriptor is released, so a run that leaves one open shows it to anyone listing the card.
class THiddenFileWatch : public TFileOps {
public:
    THiddenFileWatch(std::string mount, std::shared_ptr<std::atomic<int>> hidden, bool readBack = true)
        : Mount(std::move(mount)), Hidden(std::move(hidden))
    {
        SetReadBackRenamed(readBack);
    }

    std::unique_ptr<TFileOps> ForAnotherThread() const override
    {
        return std::make_unique<THiddenFileWatch>(Mount, Hidden, ReadsBackRenamed());
    }

protected:
    int SysRename(const TAt &from, const TAt &to) override
    {
        const int result = TFileOps::SysRename(from, to);
        const int error = errno;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(Mount))
            if (entry.path().filename().string().rfind(".fuse_hidden", 0) == 0)
                ++*Hidden;
        errno = error;
        return result;
    }

private:
    std::string Mount;
    std::shared_ptr<std::atomic<int>> Hidden;
};

// A 16 MiB FAT image mounted read-write with fusefat, which stamps a file renamed onto its
// placeholder with the time of the rename, answers a call that sets the modification time
// alone with success and changes nothing, and cannot truncate. Unmounted whatever the test did.
class FatThroughFuse : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string mkfs = FindTool("mkfs.vfat"), fusefat = FindTool("fusefat");
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse here, or not for this user";
        if (mkfs.empty() || fusefat.empty() || Unmount.empty())
            GTEST_SKIP() << "fusefat, dosfstools or fusermount is not installed";

        const std::string image = Temp.Dir() + "fat.img";
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 16 << 20);
        ASSERT_TRUE(RunQuietly(mkfs + " " + image));
        std::filesystem::create_directory(Mount);
        ASSERT_TRUE(RunQuietly(fusefat + " -o rw+ " + image + " " + Mount));
        Mounted = true;
        std::filesystem::create_directory(Card);
        std::filesystem::create_directory(Copies);
    }

    ~FatThroughFuse() override
    {
        if (Mounted && !RunQuietly(Unmount + " -u " + Mount)) {
            ADD_FAILURE() << "cannot unmount " << Mount;
            RunQuietly(Unmount + " -uz " + Mount);
        }
    }

    // Every file on the card with its modification time in seconds, by path.
    std::vector<std::pair<std::string, std::time_t>> FilesAndTimes() const
    {
        std::vector<std::pair<std::string, std::time_t>> found;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(Mount))
            if (entry.is_regular_file())
                found.emplace_back(entry.path().string().substr(Mount.size()),
                                   StatOf(entry.path().string()).st_mtim.tv_sec);
        std::sort(found.begin(), found.end());
        return found;
    }

    TempFolder Temp;
    const std::string Unmount = FindTool("fusermount");
    const std::string Mount = Temp.Dir() + "mnt";
    const std::string Card = Mount + "/card/";
    const std::string Copies = Mount + "/copies/";
    bool Mounted = false;
};

// In place, into date folders and copied: every photo keeps its time through the run and
// through the undo, which therefore knows each one and takes it back, and no rename leaves a
// hidden file on the card.
TEST_F(FatThroughFuse, RunsAndUndosLeaveEveryPhotoItsTime)
{
    const std::time_t shot = 1583298368; // 2020-03-04 05:06:08 UTC, even for FAT's two seconds
    for (const auto &[name, date] :
         {std::pair{"IMG_0001.jpg", "2008:09:11 14:05:09"}, std::pair{"IMG_0002.jpg", "2009:01:01 00:07:03"}}) {
        std::ofstream(Card + name, std::ios::binary) << JpegBuilder().DateTimeOriginal(date).Bytes();
        SetMTime(Card + name, shot, 0);
    }
    const auto before = FilesAndTimes();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(before[0].second, shot);

    const std::vector<std::vector<std::string>> runs = {
        {Card}, {"--folders", "YYYY/MM", Card}, {"--copy-to", Copies, "--folders", "YYYY/MM/DD", Card}};
    int number = 0;
    for (std::vector<std::string> arguments : runs) {
        SCOPED_TRACE(testing::Message() << "run " << number);
        const std::string journal = Temp.Dir() + "run" + std::to_string(number++) + ".journal";
        arguments.insert(arguments.begin(), {"--journal", journal});
        const auto hidden = std::make_shared<std::atomic<int>>(0);
        THiddenFileWatch ops(Mount, hidden);
        std::ostringstream out, err;
        ASSERT_EQ(TCliProgram(ops, out, err, false).Main(arguments), 0) << out.str() << err.str();
        const auto after = FilesAndTimes();
        EXPECT_NE(after, before);
        for (const auto &[path, time] : after)
            EXPECT_EQ(time, shot) << path;

        std::ostringstream undoOut, undoErr;
        EXPECT_EQ(TCliProgram(ops, undoOut, undoErr, false).Main({"--undo", journal}), 0)
            << undoOut.str() << undoErr.str();
        EXPECT_EQ(FilesAndTimes(), before);
        EXPECT_EQ(*hidden, 0);
    }
    EXPECT_EQ(FolderEntries(Card), (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg"}));
}

} // namespace
