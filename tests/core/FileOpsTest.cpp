// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileOps.h"

#include "FaultyFileOps.h"
#include "FolderProbe.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

// Data large enough to take several turns of the copy loops, with an odd tail.
std::string SomeBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

const std::size_t BigSize = 3 * (1 << 20) + 17;

std::int64_t MTimeNsOf(const std::string &path)
{
    const struct stat st = StatOf(path);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

struct TFileSystemKind {
    const char *Name;
    bool RefuseNoReplace;
    bool RefuseCopyRange;
    bool RefuseAnonymous;
};

void PrintTo(const TFileSystemKind &kind, std::ostream *out)
{
    *out << kind.Name;
}

// The same guarantees must hold on every path through the code: the modern calls, and the
// fallbacks a file system without them forces.
const TFileSystemKind FileSystemKinds[] = {
    {"Modern", false, false, false},
    {"NoRenameNoReplace", true, false, false},
    {"NoCopyFileRange", false, true, false},
    {"NoTmpFile", false, false, true},
    {"NothingModern", true, true, true},
};

class FileOpsOnEveryFileSystem : public testing::TestWithParam<TFileSystemKind> {
protected:
    void SetUp() override
    {
        Ops.RefuseNoReplace = GetParam().RefuseNoReplace;
        Ops.RefuseCopyRange = GetParam().RefuseCopyRange;
        Ops.RefuseAnonymous = GetParam().RefuseAnonymous;
        std::filesystem::create_directory(Temp.Path() / "out");
        Source = Temp.Write("IMG_0001.jpg", SomeBytes(BigSize, 1));
        ::chmod(Source.c_str(), 0640);
        SetMTime(Source, 1221141909, 123456789);
    }

    TempFolder Temp;
    TFaultyFileOps Ops;
    std::string Source;
    std::string OutDir() const { return Temp.Dir() + "out/"; }
};

TEST_P(FileOpsOnEveryFileSystem, RenameMovesTheFileToItsNewNameAndReportsIt)
{
    const std::string target = Temp.Dir() + "20080911.140509.jpg";
    const TFileOpResult result = Ops.RenameNoReplace(Source, target);

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(FolderEntries(Temp.Path()), (std::vector<std::string>{"20080911.140509.jpg", "out"}));
    EXPECT_EQ(ReadWholeFile(target), SomeBytes(BigSize, 1));
    EXPECT_EQ(result.Size, BigSize);
    EXPECT_EQ(result.MTimeNs, MTimeNsOf(target));
}

TEST_P(FileOpsOnEveryFileSystem, RenameOntoATakenNameFailsAndTouchesNeither)
{
    const std::string target = Temp.Write("taken.jpg", "other photo");
    const TFileOpResult result = Ops.RenameNoReplace(Source, target);

    EXPECT_EQ(result.Error, EEXIST);
    EXPECT_EQ(ReadWholeFile(Source), SomeBytes(BigSize, 1));
    EXPECT_EQ(ReadWholeFile(target), "other photo");
}

TEST_P(FileOpsOnEveryFileSystem, CopyIsByteIdenticalAndKeepsModificationTimeAndMode)
{
    const std::string target = OutDir() + "20080911.140509.jpg";
    const TFileOpResult result = Ops.CopyNoReplace(Source, target);

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(FolderEntries(OutDir()), std::vector<std::string>{"20080911.140509.jpg"});
    EXPECT_EQ(ReadWholeFile(target), SomeBytes(BigSize, 1));
    EXPECT_EQ(ReadWholeFile(Source), SomeBytes(BigSize, 1));
    EXPECT_EQ(MTimeNsOf(target), MTimeNsOf(Source));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
    EXPECT_EQ(result.Size, BigSize);
    EXPECT_EQ(result.MTimeNs, MTimeNsOf(Source));
}

TEST_P(FileOpsOnEveryFileSystem, CopyOntoATakenNameFailsAndLeavesNothingBehind)
{
    const std::string target = Temp.Write("out/taken.jpg", "other photo");
    const TFileOpResult result = Ops.CopyNoReplace(Source, target);

    EXPECT_EQ(result.Error, EEXIST);
    EXPECT_EQ(ReadWholeFile(target), "other photo");
    EXPECT_EQ(FolderEntries(OutDir()), std::vector<std::string>{"taken.jpg"});
}

TEST_P(FileOpsOnEveryFileSystem, CopyLosesARaceForTheNameWithoutReplacingTheWinner)
{
    const std::string target = OutDir() + "20080911.140509.jpg";
    Ops.IntruderPath = target;
    const TFileOpResult result = Ops.CopyNoReplace(Source, target);

    EXPECT_EQ(result.Error, EEXIST);
    EXPECT_EQ(ReadWholeFile(target), "intruder");
    EXPECT_EQ(FolderEntries(OutDir()), std::vector<std::string>{"20080911.140509.jpg"});
}

TEST_P(FileOpsOnEveryFileSystem, CopyFailingMidwayLeavesNothingUnderAnyNameAndTheSourceIntact)
{
    Ops.FailAfterBytes = (1 << 20) + 5;
    const TFileOpResult result = Ops.CopyNoReplace(Source, OutDir() + "20080911.140509.jpg");

    EXPECT_EQ(result.Error, ENOSPC);
    EXPECT_TRUE(FolderEntries(OutDir()).empty());
    EXPECT_EQ(ReadWholeFile(Source), SomeBytes(BigSize, 1));
}

INSTANTIATE_TEST_SUITE_P(, FileOpsOnEveryFileSystem, testing::ValuesIn(FileSystemKinds),
                         [](const auto &info) { return std::string(info.param.Name); });

struct TFailureCase {
    const char *Name;
    const char *Source; // relative to the folder
    const char *Target;
    int Error;
};

void PrintTo(const TFailureCase &failure, std::ostream *out)
{
    *out << failure.Name;
}

const TFailureCase FailureCases[] = {
    {"SourceGone", "gone.jpg", "new.jpg", ENOENT},
    {"SourceIsAFolder", "folder", "new.jpg", EISDIR},
    {"TargetFolderMissing", "a.jpg", "missing/new.jpg", ENOENT},
    {"TargetFolderIsAFile", "a.jpg", "a.jpg/new.jpg", ENOTDIR},
};

class FileOpsCopyFailure : public testing::TestWithParam<TFailureCase> {};

TEST_P(FileOpsCopyFailure, SaysWhyThroughErrno)
{
    TempFolder temp;
    temp.Write("a.jpg", "photo");
    std::filesystem::create_directory(temp.Path() / "folder");
    TFileOps ops;

    const TFileOpResult result = ops.CopyNoReplace(temp.Dir() + GetParam().Source, temp.Dir() + GetParam().Target);

    EXPECT_EQ(result.Error, GetParam().Error) << result.ErrorText();
    EXPECT_FALSE(result.ErrorText().empty());
    EXPECT_EQ(FolderEntries(temp.Path()), (std::vector<std::string>{"a.jpg", "folder"}));
}

INSTANTIATE_TEST_SUITE_P(, FileOpsCopyFailure, testing::ValuesIn(FailureCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// A save folder on another disk: copy_file_range answers EXDEV between these two file systems
// (or copies, on newer kernels), and link cannot cross; the copy must still arrive whole.
TEST(FileOpsAcrossFileSystems, CopyFromDiskToMemoryFileSystemArrivesWhole)
{
    TempFolder temp;
    std::string shm = "/dev/shm/quillmark-test-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(shm.data()))
        GTEST_SKIP() << "no /dev/shm to copy into";
    struct Cleanup {
        std::string Folder;
        ~Cleanup() { std::filesystem::remove_all(Folder); }
    } cleanup{shm};
    if (StatOf(shm).st_dev == StatOf(temp.Path().string()).st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder";

    const std::string source = temp.Write("IMG_0001.jpg", SomeBytes(BigSize, 2));
    SetMTime(source, 1230768423, 0);
    TFileOps ops;
    const TFileOpResult result = ops.CopyNoReplace(source, shm + "/20090101.000703.jpg");

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(ReadWholeFile(shm + "/20090101.000703.jpg"), SomeBytes(BigSize, 2));
    EXPECT_EQ(MTimeNsOf(shm + "/20090101.000703.jpg"), MTimeNsOf(source));
    EXPECT_EQ(FolderEntries(shm), std::vector<std::string>{"20090101.000703.jpg"});
}

} // namespace
