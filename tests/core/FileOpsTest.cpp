// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileOps.h"

#include "ChildProcess.h"
#include "FaultyFileOps.h"
#include "FolderProbe.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Data large enough to take several turns of the copy loops, with an odd tail.
std::string SomeBytes(std::size_t size, unsigned seed)
{
    // The same size and seed give the same bytes in every run, as the standard fixes the sequence
    // of mt19937. Tests can thus build the expected content anew instead of keeping a copy.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// 3145745 bytes: three whole MiB and 17 bytes more, so a loop that drops a short last piece is
// caught.
const std::size_t BigSize = 3 * (1 << 20) + 17;

// Keeps the fraction when times are compared: 1221141909 s and 123456789 ns become
// 1221141909123456789. The cast comes before the multiplication, so the product does not overflow
// where time_t has 32 bits.
std::int64_t MTimeNsOf(const std::string &path)
{
    const struct stat st = StatOf(path);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Goes through a plain TFileOps, so faults set on a test's own Ops do not touch the reference
// value. A failure is not passed on: call it for paths that exist.
TFileIdentity IdentityOf(const std::string &path)
{
    TFileIdentity identity;
    TFileOps().Identify(path, identity);
    return identity;
}

struct TFileSystemKind {
    const char *Name;
    void (*Prepare)(TFaultyFileOps &ops);
    // The way a rename must report under these refusals; it proves that the fallback meant by the
    // row really ran.
    TNoReplaceWay RenameWay;
    bool KeepsModeAndTime;
};

// GoogleTest finds this by argument type and prints the row's name instead of the raw bytes of the
// struct. It must stay in the namespace of the type.
void PrintTo(const TFileSystemKind &kind, std::ostream *out)
{
    *out << kind.Name;
}

// The same guarantees must hold on every path through the code: the modern calls, and the
// fallbacks a file system without them forces.
const TFileSystemKind FileSystemKinds[] = {
    {"Modern", [](TFaultyFileOps &) {}, TNoReplaceWay::RenameNoReplace, true},
    {"NoRenameNoReplace", [](TFaultyFileOps &ops) { ops.RefuseNoReplace = true; }, TNoReplaceWay::LinkUnlink, true},
    {"NoCopyFileRange", [](TFaultyFileOps &ops) { ops.RefuseCopyRange = true; }, TNoReplaceWay::RenameNoReplace, true},
    {"NoTmpFile", [](TFaultyFileOps &ops) { ops.RefuseAnonymous = true; }, TNoReplaceWay::RenameNoReplace, true},
    {"NothingModern",
     [](TFaultyFileOps &ops) {
         ops.RefuseNoReplace = true;
         ops.RefuseCopyRange = true;
         ops.RefuseAnonymous = true;
     },
     TNoReplaceWay::LinkUnlink, true},
    {"ExFatThroughFuse", [](TFaultyFileOps &ops) { ops.LikeExFatThroughFuse(); }, TNoReplaceWay::Placeholder, true},
    {"FatThroughFuse", [](TFaultyFileOps &ops) { ops.LikeFatThroughFuse(); }, TNoReplaceWay::Placeholder, false},
};

// Renames stay in the top folder and copies go to out, so a listing of the right folder shows a
// stray file.
class FileOpsOnEveryFileSystem : public testing::TestWithParam<TFileSystemKind> {
protected:
    // Mode 0640 and the nanosecond part are unlike what a new file is likely to get, so a copy
    // that does not carry them over is noticed. The time is set after the write, which would
    // otherwise move it.
    void SetUp() override
    {
        GetParam().Prepare(Ops);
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

// A rename must keep the file itself, not just its bytes: the identity reported afterwards equals
// the one taken before, whichever way was used. The exact listing shows that neither the old name
// nor a helper file remains.
TEST_P(FileOpsOnEveryFileSystem, RenameMovesTheFileToItsNewNameAndReportsIt)
{
    const TFileIdentity before = IdentityOf(Source);
    const std::string target = Temp.Dir() + "20080911.140509.jpg";
    const TFileOpResult result = Ops.RenameNoReplace(Source, target, &before);

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(FolderEntries(Temp.Path()), (std::vector<std::string>{"20080911.140509.jpg", "out"}));
    EXPECT_EQ(ReadWholeFile(target), SomeBytes(BigSize, 1));
    EXPECT_EQ(result.Identity, before);
    EXPECT_EQ(result.Identity.Size, BigSize);
    EXPECT_EQ(result.Identity.MTimeNs, MTimeNsOf(target));
    EXPECT_EQ(result.Way, GetParam().RenameWay);
    EXPECT_EQ(Ops.NeededPlaceholder(Temp.Dir()), GetParam().RenameWay == TNoReplaceWay::Placeholder);
}

// A plain rename() would silently replace the target, so the way in use has to answer EEXIST
// itself. No identity is passed: the target is protected without one too.
TEST_P(FileOpsOnEveryFileSystem, RenameOntoATakenNameFailsAndTouchesNeither)
{
    const std::string target = Temp.Write("taken.jpg", "other photo");
    const TFileOpResult result = Ops.RenameNoReplace(Source, target);

    EXPECT_EQ(result.Error, EEXIST);
    EXPECT_EQ(ReadWholeFile(Source), SomeBytes(BigSize, 1));
    EXPECT_EQ(ReadWholeFile(target), "other photo");
}

// A copy is a new file, so the reported identity is compared with the target's and not with the
// source's. The listing must hold the target alone, without a temporary file.
TEST_P(FileOpsOnEveryFileSystem, CopyIsByteIdenticalAndKeepsWhatTheFileSystemCanHold)
{
    const std::string target = OutDir() + "20080911.140509.jpg";
    const TFileIdentity before = IdentityOf(Source);
    const TFileOpResult result = Ops.CopyNoReplace(Source, target, &before);

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(FolderEntries(OutDir()), std::vector<std::string>{"20080911.140509.jpg"});
    EXPECT_EQ(ReadWholeFile(target), SomeBytes(BigSize, 1));
    EXPECT_EQ(ReadWholeFile(Source), SomeBytes(BigSize, 1));
    EXPECT_EQ(result.Identity, IdentityOf(target));
    EXPECT_EQ(result.Identity.Size, BigSize);
    if (GetParam().KeepsModeAndTime) {
        EXPECT_EQ(MTimeNsOf(target), MTimeNsOf(Source));
        EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
    }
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
    // The target is free when the copy starts, and the file appears there during the call. A check
    // made beforehand cannot see that; the step that gives the copy its name must itself refuse to
    // replace.
    Ops.IntruderPath = target;
    const TFileOpResult result = Ops.CopyNoReplace(Source, target);

    EXPECT_EQ(result.Error, EEXIST);
    EXPECT_EQ(ReadWholeFile(target), "intruder");
    EXPECT_EQ(FolderEntries(OutDir()), std::vector<std::string>{"20080911.140509.jpg"});
}

TEST_P(FileOpsOnEveryFileSystem, CopyFailingMidwayLeavesNothingUnderAnyNameAndTheSourceIntact)
{
    // 1048581 of 3145745 bytes: the failure falls after data has been written and well before the
    // end.
    Ops.FailAfterBytes = (1 << 20) + 5;
    const TFileOpResult result = Ops.CopyNoReplace(Source, OutDir() + "20080911.140509.jpg");

    EXPECT_EQ(result.Error, ENOSPC);
    EXPECT_TRUE(FolderEntries(OutDir()).empty());
    EXPECT_EQ(ReadWholeFile(Source), SomeBytes(BigSize, 1));
}

INSTANTIATE_TEST_SUITE_P(, FileOpsOnEveryFileSystem, testing::ValuesIn(FileSystemKinds),
                         [](const auto &info) { return std::string(info.param.Name); });

// What happens to a photo between the moment it was identified and the operation on it.
struct TSourceChange {
    const char *Name;
    void (*Apply)(const std::string &path);
    int Error; // what every operation then answers
};

void PrintTo(const TSourceChange &change, std::ostream *out)
{
    *out << change.Name;
}

// Unchanged is the control: it shows that the identity check lets an untouched file through. The
// other rows change the size (5 to 9 bytes), the time, the inode or the kind of file. A missing
// file answers ENOENT and is not reported as Changed.
const TSourceChange SourceChanges[] = {
    {"Unchanged", [](const std::string &) {}, 0},
    {"Rewritten", [](const std::string &path) { std::ofstream(path, std::ios::app) << "more"; },
     TFileOpResult::Changed},
    {"Touched", [](const std::string &path) { SetMTime(path, 1230768423, 0); }, TFileOpResult::Changed},
    // Another file with the same bytes and time took the name: only the inode tells. It is
    // made before the original goes, or the file system could hand it the freed inode.
    {"ReplacedByATwin",
     [](const std::string &path) {
         const struct stat before = StatOf(path);
         // The temporary stream is closed at the end of this statement, so the data is written
         // before the time is set; a later flush would move the time and give the twin away.
         std::ofstream(path + ".twin", std::ios::binary) << ReadWholeFile(path);
         SetMTime(path + ".twin", before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
         std::filesystem::rename(path + ".twin", path);
     },
     TFileOpResult::Changed},
    {"ReplacedByAFolder",
     [](const std::string &path) {
         // Given an identity, a folder counts as a changed photo; without one, a copy answers
         // EISDIR, as in FailureCases.
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     },
     TFileOpResult::Changed},
    {"Removed", [](const std::string &path) { std::filesystem::remove(path); }, ENOENT},
};

class FileOpsOnAChangedSource : public testing::TestWithParam<TSourceChange> {
protected:
    // The order matters: set the time, take the identity, then apply the change. An identity taken
    // before SetMTime would make even the Unchanged row look changed.
    void SetUp() override
    {
        std::filesystem::create_directory(Temp.Path() / "out");
        Source = Temp.Write("IMG_0001.jpg", "photo");
        SetMTime(Source, 1221141909, 123456789);
        Identity = IdentityOf(Source);
        GetParam().Apply(Source);
    }

    TempFolder Temp;
    TFileOps Ops;
    std::string Source;
    TFileIdentity Identity;
};

TEST_P(FileOpsOnAChangedSource, RenameMovesOnlyTheFileIdentified)
{
    const std::string target = Temp.Dir() + "new.jpg";
    const TFileOpResult result = Ops.RenameNoReplace(Source, target, &Identity);

    EXPECT_EQ(result.Error, GetParam().Error);
    EXPECT_EQ(Exists(target), GetParam().Error == 0);
}

TEST_P(FileOpsOnAChangedSource, CopyCopiesOnlyTheFileIdentified)
{
    const TFileOpResult result = Ops.CopyNoReplace(Source, Temp.Dir() + "out/new.jpg", &Identity);

    EXPECT_EQ(result.Error, GetParam().Error);
    // Counts entries instead of asking for new.jpg, so a temporary file left after a refusal fails
    // too.
    EXPECT_EQ(FolderEntries(Temp.Dir() + "out").size(), GetParam().Error == 0 ? 1u : 0u);
}

TEST_P(FileOpsOnAChangedSource, RemoveTakesOnlyTheFileIdentified)
{
    // Read after the change: in the Removed row the file is already gone, and a refused removal
    // must then not be expected to leave one.
    const bool wasThere = Exists(Source);
    EXPECT_EQ(Ops.RemoveIfSame(Source, Identity), GetParam().Error);
    EXPECT_EQ(Exists(Source), wasThere && GetParam().Error != 0);
}

INSTANTIATE_TEST_SUITE_P(, FileOpsOnAChangedSource, testing::ValuesIn(SourceChanges),
                         [](const auto &info) { return std::string(info.param.Name); });

// A folder whose file system has neither RENAME_NOREPLACE nor hard links, as exFAT through
// FUSE: each new name is claimed by an empty placeholder, checked, then renamed onto.
class PlaceholderWay : public testing::Test {
protected:
    void SetUp() override
    {
        Ops.LikeExFatThroughFuse();
        std::filesystem::create_directory(Temp.Path() / "out");
        Source = Temp.Write("IMG_0001.jpg", "photo");
    }

    std::vector<std::string> Folder() const { return FolderEntries(Temp.Path()); }

    TempFolder Temp;
    TFaultyFileOps Ops;
    std::string Source;
    // Built from Temp, so it has to stay declared after it.
    std::string Target = Temp.Dir() + "new.jpg";
};

// The first rename tries the no-replace call, finds it refused, and this is remembered for the
// folder. The second goes straight to the placeholder, which is why the counter stays at 1.
TEST_F(PlaceholderWay, IsChosenOnceForEachFolder)
{
    const std::string second = Temp.Write("IMG_0002.jpg", "photo 2");
    EXPECT_TRUE(Ops.RenameNoReplace(Source, Target).Ok());
    const TFileOpResult result = Ops.RenameNoReplace(second, Temp.Dir() + "new2.jpg");

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(result.Way, TNoReplaceWay::Placeholder);
    EXPECT_EQ(Ops.RenameNoReplaceCalls, 1);
    EXPECT_TRUE(Ops.NeededPlaceholder(Temp.Path().string()));
    // No rename has been tried in out, and what was learned about its parent must not be reported
    // for it.
    EXPECT_FALSE(Ops.NeededPlaceholder(Temp.Dir() + "out/"));
    EXPECT_EQ(Folder(), (std::vector<std::string>{"new.jpg", "new2.jpg", "out"}));
}

// A placeholder left here would make the next try for this name fail with EEXIST, though no photo
// was moved to it.
TEST_F(PlaceholderWay, AFailedRenameTakesItsPlaceholderAway)
{
    const TFileOpResult result = Ops.RenameNoReplace(Temp.Dir() + "gone.jpg", Target);

    EXPECT_EQ(result.Error, ENOENT);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"IMG_0001.jpg", "out"}));
}

struct TMeddlingCase {
    const char *Name;
    TFaultyFileOps::TMeddling Meddling;
    int Error;
    const char *Left; // what the target name holds afterwards; nullptr: nothing
};

void PrintTo(const TMeddlingCase &meddling, std::ostream *out)
{
    *out << meddling.Name;
}

// Foreign content under the name, written into the placeholder or put in its place, counts as a
// taken name: EEXIST. A vanished placeholder gives ENOENT, and the name is left free.
const TMeddlingCase MeddlingCases[] = {
    {"WritesIntoIt", TFaultyFileOps::TMeddling::WritesIntoIt, EEXIST, "intruder"},
    {"ReplacesIt", TFaultyFileOps::TMeddling::ReplacesIt, EEXIST, "intruder"},
    {"RemovesIt", TFaultyFileOps::TMeddling::RemovesIt, ENOENT, nullptr},
};

// Another program changes the placeholder between its creation and the rename onto it: the
// run never renames onto it, and removes nothing that is not its own empty placeholder.
class PlaceholderMeddledWith : public PlaceholderWay, public testing::WithParamInterface<TMeddlingCase> {
protected:
    void ExpectTargetAsMeddled(const std::string &target) const
    {
        if (GetParam().Left)
            EXPECT_EQ(ReadWholeFile(target), GetParam().Left);
        else
            EXPECT_FALSE(Exists(target));
        EXPECT_EQ(ReadWholeFile(Source), "photo");
    }
};

TEST_P(PlaceholderMeddledWith, RenameLeavesItAndTheSourceAlone)
{
    Ops.Meddling = GetParam().Meddling;
    Ops.MeddledPath = Target;

    EXPECT_EQ(Ops.RenameNoReplace(Source, Target).Error, GetParam().Error);
    ExpectTargetAsMeddled(Target);
}

TEST_P(PlaceholderMeddledWith, CopyLeavesItAndNoTemporaryFile)
{
    const std::string target = Temp.Dir() + "out/new.jpg";
    Ops.Meddling = GetParam().Meddling;
    Ops.MeddledPath = target;

    EXPECT_EQ(Ops.CopyNoReplace(Source, target).Error, GetParam().Error);
    ExpectTargetAsMeddled(target);
    // The one entry allowed is the intruder's, so a temporary copy has to be gone in all three
    // rows.
    EXPECT_EQ(FolderEntries(Temp.Dir() + "out").size(), GetParam().Left ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(, PlaceholderMeddledWith, testing::ValuesIn(MeddlingCases),
                         [](const auto &info) { return std::string(info.param.Name); });

// A run killed between two steps, simulated by a child that SIGKILL stops right before the
// named call: what it leaves can be told apart from photos and cleared.
class KilledBetweenSteps : public PlaceholderWay {
protected:
    // The operation runs in the child, so the parent survives to look at the files. Reaching
    // return 0 means the step was not met; the child then exits normally and the first assertion
    // fails. A failed ASSERT leaves just this helper, and the calling test goes on.
    void RunKilled(TFaultyFileOps::TStep step, const std::function<void()> &operation)
    {
        Ops.KilledBefore = step;
        const TChildEnd end = RunInChild([&](std::string &) {
            operation();
            return 0;
        });
        // Cleared before the test goes on to remove files through the same Ops in its own process.
        Ops.KilledBefore = TFaultyFileOps::TStep::None;
        ASSERT_FALSE(end.Exited);
        ASSERT_EQ(end.Code, SIGKILL);
    }
};

TEST_F(KilledBetweenSteps, RenameLeavesTheSourceAndAnEmptyPlaceholder)
{
    RunKilled(TFaultyFileOps::TStep::Rename, [&] { Ops.RenameNoReplace(Source, Target); });

    EXPECT_EQ(ReadWholeFile(Source), "photo");
    EXPECT_EQ(ReadWholeFile(Target), "");
    EXPECT_EQ(Folder(), (std::vector<std::string>{"IMG_0001.jpg", "new.jpg", "out"}));
}

TEST_F(KilledBetweenSteps, CopyLeavesAnEmptyPlaceholderAndATemporaryFileThatIsCleared)
{
    const std::string out = Temp.Dir() + "out";
    RunKilled(TFaultyFileOps::TStep::Rename, [&] { Ops.CopyNoReplace(Source, out + "/new.jpg"); });
    ASSERT_EQ(FolderEntries(out).size(), 2u);
    EXPECT_EQ(ReadWholeFile(out + "/new.jpg"), "");

    // Counts the temporary copy. The empty new.jpg does not carry a temporary name, so this call
    // leaves it.
    EXPECT_EQ(Ops.RemoveLeftoverCopies(out), 1);
    EXPECT_EQ(FolderEntries(out), std::vector<std::string>{"new.jpg"});
    EXPECT_EQ(ReadWholeFile(Source), "photo");
}

TEST_F(KilledBetweenSteps, LinkThenUnlinkLeavesASecondLinkThatIsCleared)
{
    // SetUp refused hard links too. Allowing them again makes the rename link the new name and
    // then unlink the old one, while the no-replace call stays refused.
    Ops.RefuseLink = false;
    RunKilled(TFaultyFileOps::TStep::Unlink, [&] { Ops.RenameNoReplace(Source, Target); });
    ASSERT_TRUE(IdentityOf(Source).SameFile(IdentityOf(Target)));

    // Both names lead to one inode, so the identity taken from the source also fits the target.
    // Removing one link leaves the data reachable through the other.
    EXPECT_EQ(Ops.RemoveIfSame(Target, IdentityOf(Source)), 0);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"IMG_0001.jpg", "out"}));
    EXPECT_EQ(ReadWholeFile(Source), "photo");
}

// A name qualifies with the leading dot, the fixed prefix and exactly six letters or digits after
// it. Ab3dE9 fits; Ab3dE9x has seven, Ab3 has three, and Ab-dE9 holds a hyphen. Folder has six
// letters too, so it is kept because of its type.
TEST(FileOpsLeftoverCopies, RemovesOnlyRegularFilesNamedAsTemporaryCopies)
{
    TempFolder temp;
    for (const char *name : {".quillmark-copy-Ab3dE9", ".quillmark-copy-Ab3dE9x", ".quillmark-copy-Ab3",
                             ".quillmark-copy-Ab-dE9", "quillmark-copy-Ab3dE9", "IMG_0001.jpg"})
        temp.Write(name, "data");
    std::filesystem::create_directory(temp.Path() / ".quillmark-copy-Folder");
    TFileOps ops;

    EXPECT_EQ(ops.RemoveLeftoverCopies(temp.Dir()), 1);
    EXPECT_EQ(FolderEntries(temp.Path()),
              (std::vector<std::string>{".quillmark-copy-Ab-dE9", ".quillmark-copy-Ab3", ".quillmark-copy-Ab3dE9x",
                                        ".quillmark-copy-Folder", "IMG_0001.jpg", "quillmark-copy-Ab3dE9"}));
}

// A plan looks in folders by the paths as given, links and all; an operation begun while it
// does must still refuse a link on the way, not reuse a folder the plan opened through it.
TEST(FileOpsKeptFolders, LookingFollowsALinkOnTheWayAndAnOperationMeanwhileRefusesIt)
{
    TempFolder temp;
    temp.Write("real/IMG_0001.jpg", "photo");
    std::filesystem::create_directory_symlink(temp.Path() / "real", temp.Path() / "link");
    const std::string photo = temp.Dir() + "link/IMG_0001.jpg";
    TFileOps ops;
    // Stays alive to the end of the test, so the rename below runs while the looking scope is
    // still open.
    const TFileOps::TKeepFolders looking(ops, TFileOps::TFolderLinks::Follow);

    std::vector<std::string> names;
    EXPECT_EQ(
        ops.ListFolder(temp.Dir() + "link/", [&names](const char *name, unsigned char) { names.emplace_back(name); }),
        0);
    EXPECT_NE(std::find(names.begin(), names.end(), "IMG_0001.jpg"), names.end());
    struct stat st {};
    EXPECT_EQ(ops.Examine(photo, st), 0);
    {
        // Without a second argument the scope is strict about links. The same path that ListFolder
        // and Examine just accepted must now be refused.
        const TFileOps::TKeepFolders working(ops);
        EXPECT_FALSE(ops.RenameNoReplace(photo, temp.Dir() + "link/IMG_0002.jpg").Ok());
    }
    EXPECT_EQ(FolderEntries(temp.Dir() + "real"), std::vector<std::string>{"IMG_0001.jpg"});
}

// A FIFO put where a photo was: opening it for reading would wait for a writer forever. The
// copy runs in a child with a deadline, so a hang fails the test.
TEST(FileOpsFifo, CopyOfAFifoFailsAtOnceWithoutReading)
{
    TempFolder temp;
    const std::string path = temp.Write("IMG_0001.jpg", "photo");
    const TFileIdentity photo = IdentityOf(path);
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);

    // The errors come back as text, since what the child stores in its own memory does not reach
    // the parent. The 10 is the deadline; a child stuck in open does not exit by itself, and
    // Exited is then false.
    const TChildEnd end = RunInChild(
        [&](std::string &output) {
            TFileOps ops;
            output = std::to_string(ops.CopyNoReplace(path, temp.Dir() + "a.jpg", &photo).Error) + " "
                     + std::to_string(ops.CopyNoReplace(path, temp.Dir() + "b.jpg").Error);
            return 0;
        },
        10);

    ASSERT_TRUE(end.Exited) << "ended by signal " << end.Code;
    // With the photo's identity the FIFO is a changed source; without one it is a source of the
    // wrong kind, hence EINVAL.
    EXPECT_EQ(end.Output, std::to_string(TFileOpResult::Changed) + " " + std::to_string(EINVAL));
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"IMG_0001.jpg"});
}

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

// The path a.jpg/new.jpg uses a regular file as a folder, hence ENOTDIR and not ENOENT.
const TFailureCase FailureCases[] = {
    {"SourceGone", "gone.jpg", "new.jpg", ENOENT},
    {"SourceIsAFolder", "folder", "new.jpg", EISDIR},
    {"TargetFolderMissing", "a.jpg", "missing/new.jpg", ENOENT},
    {"TargetFolderIsAFile", "a.jpg", "a.jpg/new.jpg", ENOTDIR},
};

class FileOpsCopyFailure : public testing::TestWithParam<TFailureCase> {};

// No identity is passed, or SourceIsAFolder would answer Changed in place of EISDIR.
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
    // mkdtemp replaces the six X in place, so shm holds the real name from here on. Where /dev/shm
    // is missing it is not called.
    if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(shm.data()))
        GTEST_SKIP() << "no /dev/shm to copy into";
    // Declared right after the folder is made, because the skip and the ASSERT below return early;
    // the destructor removes the folder on those paths too.
    struct Cleanup {
        std::string Folder;
        ~Cleanup() { std::filesystem::remove_all(Folder); }
    } cleanup{shm};
    // With equal device numbers the copy would cross no border, and passing would prove nothing.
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

// A sparse file (a disk image, a video written in pieces): its copy holds the same bytes and
// keeps its holes, instead of writing megabytes of zeros.
TEST(FileOpsCopy, ASparseFileKeepsItsHoles)
{
    TempFolder temp;
    const std::string source = temp.Dir() + "image.raw";
    {
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string head = SomeBytes(4096, 3), middle = SomeBytes(4096, 4);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), 4096);
        // Writing at 16 MiB leaves a hole from byte 4096 up to there.
        ASSERT_EQ(::pwrite(fd, middle.data(), middle.size(), 16 << 20), 4096);
        ASSERT_EQ(::ftruncate(fd, 32 << 20), 0); // and a hole up to the end
        ::close(fd);
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size. Just 8192 bytes
    // of the 32 MiB were written; if 16 MiB or more are allocated, the source itself has no holes
    // to keep.
    if (StatOf(source).st_blocks * 512 >= (16 << 20))
        GTEST_SKIP() << "this file system keeps no holes";

    const TFileOpResult result = TFileOps().CopyNoReplace(source, temp.Dir() + "copy.raw");

    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    EXPECT_EQ(ReadWholeFile(temp.Dir() + "copy.raw"), ReadWholeFile(source));
    // Well above the 8 KiB of data, to leave room for larger allocation units, and far below the
    // 32 MiB of a copy without holes.
    EXPECT_LT(StatOf(temp.Dir() + "copy.raw").st_blocks * 512, 1 << 20);
}

} // namespace
