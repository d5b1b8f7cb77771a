// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliProgram.h"

#include "FolderProbe.h"
#include "JpegBuilder.h"
#include "PhotoContainers.h"
#include "PlanCases.h"
#include "TempFolder.h"
#include "TimeZoneScope.h"
#include "platform/FileOps.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

// CTest names the shared plan cases by their name, not by their bytes.
void PrintTo(const TPlanCase &plan, std::ostream *out)
{
    *out << plan.Name;
}

namespace {

struct TCliOutcome {
    int Code = -1;
    std::string Out;
    std::string Err;
};

TCliOutcome RunCli(const std::vector<std::string> &arguments)
{
    TFileOps ops;
    std::ostringstream out, err;
    TCliProgram program(ops, out, err, false);
    TCliOutcome outcome;
    outcome.Code = program.Main(arguments);
    outcome.Out = out.str();
    outcome.Err = err.str();
    return outcome;
}

// Every file under a folder, by path relative to it, with its bytes.
std::map<std::string, std::string> TreeOf(const std::filesystem::path &root)
{
    std::map<std::string, std::string> tree;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            tree[std::filesystem::relative(entry.path(), root).string()] = ReadWholeFile(entry.path().string());
    return tree;
}

std::vector<QJsonObject> JsonLines(const std::string &text)
{
    std::vector<QJsonObject> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(document.isObject()) << line;
        objects.push_back(document.object());
    }
    return objects;
}

std::string Photo(const char *shot)
{
    return JpegBuilder().DateTimeOriginal(shot).Model("Cam").Bytes();
}

// A card's worth in miniature: a repeated shooting second across two folders, a photo
// without EXIF data, a file that is not a photo and a folder whose name looks like one.
class CliProgram : public testing::Test {
protected:
    CliProgram()
    {
        Temp.Write("card/IMG_0001.jpg", Photo("2008:09:11 14:05:09"));
        Temp.Write("card/IMG_0002.JPG", Photo("2008:09:11 14:05:09"));
        Temp.Write("card/notes.txt", "not a photo");
        Temp.Write("card/sub.jpg/IMG_0003.jpg", Photo("2009:01:01 00:07:03"));
        Temp.Write("card/sub.jpg/IMG_0004.jpeg", Photo("2008:09:11 14:05:09"));
        Temp.Write("card/sub.jpg/scan.jpg", JpegBuilder().WithoutExif().Bytes());
        Card = Temp.Dir() + "card";
    }

    TempFolder Temp;
    std::string Card;
};

// The names the window gives the same folder: list order is the scan's (case-blind, each
// subfolder at its place), the counter runs over the whole list.
TEST_F(CliProgram, RenamesAFolderTreeAsTheWindowDoes)
{
    const TCliOutcome outcome = RunCli({"-r", Card});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    EXPECT_EQ(TreeOf(Card).size(), 6u);
    for (const char *name : {"20080911.140509.jpg", "20080911.140509(0002).JPG", "notes.txt",
                             "sub.jpg/20090101.000703.jpg", "sub.jpg/20080911.140509(0003).jpeg", "sub.jpg/scan.jpg"})
        EXPECT_TRUE(Exists(Card + "/" + name)) << name;
    EXPECT_EQ(ReadWholeFile(Card + "/20080911.140509(0002).JPG"), Photo("2008:09:11 14:05:09"));
    EXPECT_NE(outcome.Out.find(Card + "/IMG_0002.JPG -> " + Card + "/20080911.140509(0002).JPG\n"), std::string::npos);
    EXPECT_NE(outcome.Out.find(Card + "/sub.jpg/scan.jpg (unchanged)\n"), std::string::npos);
    EXPECT_NE(outcome.Out.find("5 files: 4 renamed, 1 left alone, 0 failed.\n"), std::string::npos);
}

// RAW and HEIF photos are found by the scan in any letter case and named after their own
// shooting dates; a sidecar is no photo of its own but follows its photo.
TEST_F(CliProgram, RenamesRawAndHeifPhotosAfterTheirOwnDates)
{
    using namespace PhotoContainers;
    const auto shot = [](const char *date) { return JpegBuilder(JpegBuilder::ByteOrder::Big).DateTimeOriginal(date); };
    Temp.Write("raw/DSC_0001.NEF", TiffAtStart(shot("2020:01:01 10:00:01")));
    Temp.Write("raw/P1000002.Rw2", TiffAtStart(shot("2020:01:01 10:00:02"), TiffMagic::Panasonic));
    Temp.Write("raw/IMG_0003.HEIC", Heif(shot("2020:01:01 10:00:03").Tiff()));
    Temp.Write("raw/IMG_0004.cr3",
               Cr3(JpegBuilder().Tiff(), JpegBuilder().Ifd0(0x9003, TiffValue::Ascii("2020:01:01 10:00:04")).Tiff()));
    Temp.Write("raw/DSCF0005.RAF", Raf(shot("2020:01:01 10:00:05").Bytes()));
    Temp.Write("raw/DSC_0001.NEF.xmp", "<x:xmpmeta/>");

    const TCliOutcome outcome = RunCli({Temp.Dir() + "raw"});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    for (const char *name : {"20200101.100001.NEF", "20200101.100002.Rw2", "20200101.100003.HEIC",
                             "20200101.100004.cr3", "20200101.100005.RAF", "20200101.100001.NEF.xmp"})
        EXPECT_TRUE(Exists(Temp.Dir() + "raw/" + name)) << name;
}

// Videos beside the photos: each named after its own shooting date (a zone-bearing date as
// written, a header time in local time), said as a video in the JSON with where its date was
// read; --no-videos leaves them alone, in a folder and named one by one.
TEST_F(CliProgram, NamesVideosBesideThePhotosUnlessTheyAreLeftOut)
{
    using namespace PhotoContainers;
    const TimeZoneScope zone("CST-8");
    Temp.Write("phone/IMG_0001.jpg", Photo("2019:07:01 21:05:08"));
    Temp.Write("phone/IMG_0002.MOV",
               Movie(MovieHeader(0, 3644831100)
                     + KeyedMeta({{"com.apple.quicktime.creationdate", "2019-07-01T21:05:09+0800"}}, false)));
    Temp.Write("phone/VID_0003.mp4", Movie(MovieHeader(1, 3644831110), true)); // 13:05:10 UTC
    const std::string phone = Temp.Dir() + "phone";

    const TCliOutcome kept = RunCli({"--no-videos", "--json", phone, phone + "/IMG_0002.MOV"});
    EXPECT_EQ(kept.Code, 0) << kept.Err;
    const std::vector<QJsonObject> keptLines = JsonLines(kept.Out);
    ASSERT_EQ(keptLines.size(), 2u) << kept.Out;
    EXPECT_EQ(keptLines[0]["old"].toString().toStdString(), phone + "/IMG_0002.MOV");
    EXPECT_EQ(keptLines[0]["outcome"].toString(), "ignored");
    EXPECT_EQ(keptLines[1]["kind"].toString(), "photo");
    EXPECT_TRUE(Exists(phone + "/IMG_0002.MOV"));
    EXPECT_TRUE(Exists(phone + "/VID_0003.mp4"));

    const TCliOutcome outcome = RunCli({"--json", phone});
    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    std::map<std::string, QJsonObject> byName;
    for (const QJsonObject &line : JsonLines(outcome.Out))
        byName[std::filesystem::path(line["old"].toString().toStdString()).filename()] = line;
    ASSERT_EQ(byName.size(), 3u) << outcome.Out;
    const QJsonObject movie = byName["IMG_0002.MOV"];
    EXPECT_EQ(movie["new"].toString().toStdString(), phone + "/20190701.210509.MOV");
    EXPECT_EQ(movie["kind"].toString(), "video");
    EXPECT_EQ(movie["date_source"].toString(), "exif");
    EXPECT_EQ(movie["date_origin"].toString(), "quicktime-creationdate");
    EXPECT_EQ(byName["VID_0003.mp4"]["new"].toString().toStdString(), phone + "/20190701.210510.mp4");
    EXPECT_EQ(byName["VID_0003.mp4"]["date_origin"].toString(), "movie-header-utc");
    EXPECT_FALSE(byName["20190701.210508.jpg"].contains("date_origin"));
}

TEST_F(CliProgram, ADryRunChangesNothingAndItsJsonParses)
{
    const auto before = TreeOf(Card);

    const TCliOutcome outcome = RunCli({"--dry-run", "--json", "--recursive", "--prefix", "照片 '1'", Card});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    EXPECT_EQ(TreeOf(Card), before);
    const std::vector<QJsonObject> lines = JsonLines(outcome.Out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]["old"].toString().toStdString(), Card + "/IMG_0002.JPG");
    EXPECT_EQ(lines[1]["new"].toString().toStdString(), Card + "/照片 '1'20080911.140509(0002).JPG");
    EXPECT_EQ(lines[1]["outcome"].toString(), "planned");
    EXPECT_EQ(lines[4]["outcome"].toString(), "ignored");
}

// A photo whose name needs a file date it lacks: the dry run says the run would fail it, and why.
TEST_F(CliProgram, ReportsEachGroupWithItsMembersOrEachPhotoAloneWithoutCompanions)
{
    const std::string shot = "2008:09:11 14:05:09";
    Temp.Write("pair/IMG_0007.JPG", Photo(shot.c_str()));
    Temp.Write("pair/img_0007.CR2", PhotoContainers::TiffAtStart(JpegBuilder().DateTimeOriginal(shot.c_str())));
    Temp.Write("pair/IMG_0007.xmp", "<x:xmpmeta/>");
    const std::string pair = Temp.Dir() + "pair/";

    const TCliOutcome alone = RunCli({"-n", "--json", "--no-companions", pair});
    const std::vector<QJsonObject> aloneLines = JsonLines(alone.Out);
    ASSERT_EQ(aloneLines.size(), 2u);
    for (const QJsonObject &line : aloneLines)
        EXPECT_FALSE(line.contains("members"));

    const TCliOutcome outcome = RunCli({"--json", pair});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    const std::vector<QJsonObject> lines = JsonLines(outcome.Out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["old"].toString().toStdString(), pair + "IMG_0007.JPG");
    EXPECT_EQ(lines[0]["outcome"].toString(), "renamed");
    const QJsonArray members = lines[0]["members"].toArray();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].toObject()["old"].toString().toStdString(), pair + "img_0007.CR2");
    EXPECT_EQ(members[0].toObject()["new"].toString().toStdString(), pair + "20080911.140509.CR2");
    EXPECT_EQ(members[1].toObject()["old"].toString().toStdString(), pair + "IMG_0007.xmp");
    EXPECT_EQ(members[1].toObject()["new"].toString().toStdString(), pair + "20080911.140509.xmp");
    EXPECT_EQ(FolderEntries(pair),
              (std::vector<std::string>{"20080911.140509.CR2", "20080911.140509.JPG", "20080911.140509.xmp"}));
}

// The sidecars a photo takes along are the same whether its folder was scanned (the plan then
// looks them up in the scan's listing) or the photo was named on its own (the plan reads the
// folder itself), however the folder is written: each stem's ".xmp", ".thm", ".aae" and
// "STEM.EXT.xmp" files in any letter case, never a link, a folder or a hidden file.
TEST_F(CliProgram, FindsTheSameSidecarsWhetherItsFolderIsScannedOrItsPhotosNamedOneByOne)
{
    Temp.Write("side/IMG_0001.jpg", Photo("2010:01:01 10:00:01"));
    Temp.Write("side/IMG_0002.jpg", Photo("2010:01:01 10:00:02"));
    Temp.Write("side/sub/IMG_0003.jpg", Photo("2010:01:01 10:00:03"));
    for (const char *name : {"IMG_0001.xmp", "IMG_0001.JPG.xmp", "img_0001.THM", "IMG_0002.aae", ".IMG_0002.xmp",
                             "IMG_0002.txt", "IMG_0003.xmp", "sub/IMG_0003.xmp"})
        Temp.Write(std::string("side/") + name, "<x:xmpmeta/>");
    std::filesystem::create_directory(Temp.Path() / "side/IMG_0002.xmp");
    std::filesystem::create_symlink("IMG_0001.xmp", Temp.Path() / "side/IMG_0001.aae");
    const std::string side = Temp.Dir() + "side";
    const std::map<std::string, std::vector<std::string>> expected = {
        {"IMG_0001.jpg", {"IMG_0001.JPG.xmp", "img_0001.THM", "IMG_0001.xmp"}},
        {"IMG_0002.jpg", {"IMG_0002.aae"}},
        {"sub/IMG_0003.jpg", {"sub/IMG_0003.xmp"}}};

    const struct {
        const char *Name;
        std::string Folder; // as the output writes it
        std::vector<std::string> Arguments;
        std::vector<std::string> Photos;
    } cases[] = {
        {"scanned", side + "/", {side}, {"IMG_0001.jpg", "IMG_0002.jpg"}},
        {"scannedWithItsSubfolder",
         side + "/",
         {"-r", side + "/"},
         {"IMG_0001.jpg", "IMG_0002.jpg", "sub/IMG_0003.jpg"}},
        {"oneByOne", side + "/", {side + "/IMG_0001.jpg", side + "/IMG_0002.jpg"}, {"IMG_0001.jpg", "IMG_0002.jpg"}},
        {"scannedAndNamedAgainAnotherWay",
         side + "/",
         {side + "/./IMG_0002.jpg", side + "/sub", side, side + "/sub/IMG_0003.jpg"},
         {"IMG_0002.jpg", "sub/IMG_0003.jpg", "IMG_0001.jpg"}},
        {"throughItsParent",
         side + "/../side/",
         {"-r", side + "/../side"},
         {"IMG_0001.jpg", "IMG_0002.jpg", "sub/IMG_0003.jpg"}},
    };
    for (const auto &row : cases) {
        const TCliOutcome outcome = RunCli([&row] {
            std::vector<std::string> arguments{"-n", "--json"};
            arguments.insert(arguments.end(), row.Arguments.begin(), row.Arguments.end());
            return arguments;
        }());
        EXPECT_EQ(outcome.Code, 0) << row.Name << outcome.Err;
        const std::vector<QJsonObject> lines = JsonLines(outcome.Out);
        ASSERT_EQ(lines.size(), row.Photos.size()) << row.Name << outcome.Out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]["old"].toString().toStdString(), row.Folder + row.Photos[i]) << row.Name;
            std::vector<std::string> members;
            for (const auto &member : lines[i]["members"].toArray())
                members.push_back(member.toObject()["old"].toString().toStdString().substr(row.Folder.size()));
            EXPECT_EQ(members, expected.at(row.Photos[i])) << row.Name << " " << row.Photos[i];
        }
    }
}

TEST_F(CliProgram, ADryRunReportsAStepThePlanRefuses)
{
    TempFolder temp;
    const std::string undated = temp.Write("IMG_1.jpg", JpegBuilder().WithoutExif().Bytes());
    const struct timespec epoch[2] = {{0, 0}, {0, 0}}; // 1970: no MS-DOS date holds it
    ASSERT_EQ(::utimensat(AT_FDCWD, undated.c_str(), epoch, 0), 0);

    const TCliOutcome outcome = RunCli({"-n", "--json", "--without-date", "file-date", temp.Dir()});

    EXPECT_EQ(outcome.Code, 1);
    const std::vector<QJsonObject> lines = JsonLines(outcome.Out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["outcome"].toString(), "failed");
    EXPECT_EQ(lines[0]["reason"].toString(), "no-file-date");
    EXPECT_TRUE(std::filesystem::exists(undated));
}

TEST_F(CliProgram, CopiesIntoAFolderAndReportsEachFailureWithItsReason)
{
    Temp.Write("out/20080911(0002).JPG", "already here");
    // A named pipe cannot be read at a position: the analysis fails on it.
    ASSERT_EQ(::mkfifo((Card + "/broken.jpg").c_str(), 0644), 0);

    const TCliOutcome outcome = RunCli({"--json", "--copy-to", Temp.Dir() + "out", "-p", "yyyymmdd", Card});

    EXPECT_EQ(outcome.Code, 1);
    std::map<std::string, QJsonObject> byOld;
    for (const QJsonObject &line : JsonLines(outcome.Out))
        byOld[line["old"].toString().toStdString()] = line;
    ASSERT_EQ(byOld.size(), 3u);
    EXPECT_EQ(byOld[Card + "/broken.jpg"]["outcome"].toString(), "error");
    EXPECT_TRUE(byOld[Card + "/broken.jpg"]["new"].isNull());
    EXPECT_EQ(byOld[Card + "/IMG_0001.jpg"]["outcome"].toString(), "copied");
    EXPECT_EQ(byOld[Card + "/IMG_0001.jpg"]["new"].toString().toStdString(), Temp.Dir() + "out/20080911.jpg");
    EXPECT_EQ(byOld[Card + "/IMG_0002.JPG"]["outcome"].toString(), "failed");
    EXPECT_EQ(byOld[Card + "/IMG_0002.JPG"]["reason"].toString(), "target-exists");
    EXPECT_EQ(byOld[Card + "/IMG_0002.JPG"]["message"].toString(), "File exists");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "out/20080911(0002).JPG"), "already here");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "out/20080911.jpg"), Photo("2008:09:11 14:05:09"));
    EXPECT_TRUE(Exists(Card + "/IMG_0001.jpg"));
    EXPECT_NE(outcome.Err.find("2 files: 1 copied, 0 left alone, 1 failed."), std::string::npos);
}

// The folder's order puts "(0002)" before the plain name: a second run that gave the names out
// again in that order would swap the files and fail on every name taken.
TEST_F(CliProgram, ASecondRunOverRenamedPhotosLeavesThemAlone)
{
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
        Temp.Write(std::string("again/") + name, Photo("2008:09:11 14:05:09"));
    Temp.Write("again/IMG_0004.jpg", Photo("2008:09:11 14:05:10"));
    const std::string folder = Temp.Dir() + "again";
    ASSERT_EQ(RunCli({folder}).Code, 0);
    const auto renamed = TreeOf(folder);
    EXPECT_EQ(renamed.count("20080911.140509(0003).jpg"), 1u);

    const TCliOutcome again = RunCli({folder});

    EXPECT_EQ(again.Code, 0) << again.Out;
    EXPECT_EQ(TreeOf(folder), renamed);
    EXPECT_NE(again.Out.find("4 files: 0 renamed, 4 left alone, 0 failed."), std::string::npos) << again.Out;
}

// Each date folder counts on its own; a photo without a date stays where it is; a second run
// over the sorted tree finds every photo in its place; the undo takes back the photos and the
// folders the run made.
TEST_F(CliProgram, SortsIntoDateFoldersThatASecondRunLeavesAndAnUndoTakesBack)
{
    const auto before = TreeOf(Card);
    const std::string journal = Temp.Dir() + "sort.journal";

    const TCliOutcome sorted = RunCli({"-r", "--folders", "YYYY/MM", "--journal", journal, Card});

    EXPECT_EQ(sorted.Code, 0) << sorted.Err;
    const auto after = TreeOf(Card);
    EXPECT_EQ(after.size(), 6u);
    for (const char *name :
         {"2008/09/20080911.140509.jpg", "2008/09/20080911.140509(0002).JPG", "notes.txt",
          "sub.jpg/2009/01/20090101.000703.jpg", "sub.jpg/2008/09/20080911.140509.jpeg", "sub.jpg/scan.jpg"})
        EXPECT_EQ(after.count(name), 1u) << name;
    EXPECT_NE(sorted.Out.find(Card + "/IMG_0002.JPG -> " + Card + "/2008/09/20080911.140509(0002).JPG\n"),
              std::string::npos);

    const TCliOutcome again = RunCli({"-r", "--folders", "YYYY/MM", Card});

    EXPECT_EQ(again.Code, 0) << again.Err;
    EXPECT_EQ(TreeOf(Card), after);
    EXPECT_NE(again.Out.find("5 files: 0 renamed, 5 left alone, 0 failed."), std::string::npos) << again.Out;

    const TCliOutcome undone = RunCli({"--undo", journal});

    EXPECT_EQ(undone.Code, 0) << undone.Err;
    EXPECT_EQ(TreeOf(Card), before);
    EXPECT_EQ(FolderEntries(Card), (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.JPG", "notes.txt", "sub.jpg"}));
    EXPECT_EQ(FolderEntries(Card + "/sub.jpg"),
              (std::vector<std::string>{"IMG_0003.jpg", "IMG_0004.jpeg", "scan.jpg"}));
    EXPECT_NE(undone.Out.find("4 operations: 4 undone, 0 failed."), std::string::npos) << undone.Out;
}

TEST_F(CliProgram, NamesAfterATemplateIntoItsFoldersThatASecondRunLeavesAndAnUndoTakesBack)
{
    // A burst within one second, listed against the order it was shot in.
    Temp.Write("burst/IMG_0001.jpg", JpegBuilder()
                                         .DateTimeOriginal("2020:05:01 10:00:00")
                                         .Exif(0x9291, TiffValue::Ascii("5"))
                                         .Ifd0(0x010F, TiffValue::Ascii("Canon"))
                                         .Iso(400)
                                         .Bytes());
    Temp.Write("burst/IMG_0002.jpg",
               JpegBuilder().DateTimeOriginal("2020:05:01 10:00:00").Exif(0x9291, TiffValue::Ascii("25")).Bytes());
    const std::string burst = Temp.Dir() + "burst";
    const auto before = TreeOf(burst);
    const std::string journal = Temp.Dir() + "burst.journal";
    const char *pattern = "{make|lower,other}/{YYYY}{MM}{DD}_{hh}{mm}{ss}.{ms}_{iso,0}_{counter:2}";

    const TCliOutcome named = RunCli({"--template", pattern, "--journal", journal, burst});

    EXPECT_EQ(named.Code, 0) << named.Err;
    const auto after = TreeOf(burst);
    EXPECT_EQ(after.count("canon/20200501_100000.500_400_02.jpg"), 1u) << named.Out;
    EXPECT_EQ(after.count("other/20200501_100000.250_0_01.jpg"), 1u) << named.Out;

    const TCliOutcome again = RunCli({"--template", pattern, burst});
    EXPECT_EQ(again.Code, 0) << again.Err;
    EXPECT_EQ(TreeOf(burst), after);

    const TCliOutcome undone = RunCli({"--undo", journal});
    EXPECT_EQ(undone.Code, 0) << undone.Err;
    EXPECT_EQ(TreeOf(burst), before);
    EXPECT_EQ(FolderEntries(burst), (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg"}));
}

TEST_F(CliProgram, RefusesATemplateBeforeReadingAnything)
{
    const TCliOutcome refused = RunCli({"--template", "{YYYY}_{modle}", Temp.Dir() + "no such folder"});
    EXPECT_EQ(refused.Code, 2);
    EXPECT_EQ(refused.Err.rfind("quillmark-cli: --template: unknown field {modle} at character 8", 0), 0u)
        << refused.Err;
    EXPECT_EQ(RunCli({"--template", "{name}", "-p", "YYYY", Card}).Code, 2);
}

TEST_F(CliProgram, ListsAPhotoNamedTwiceOnce)
{
    const TCliOutcome outcome = RunCli({"-n", Card + "/IMG_0001.jpg", Card + "//./IMG_0001.jpg", Card + "/"});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, Card + "/IMG_0001.jpg -> " + Card + "/20080911.140509.jpg\n" + Card + "/IMG_0002.JPG -> "
                               + Card + "/20080911.140509(0002).JPG\n");
}

// A file is a file, not a path text: one folder named twice (through a link) is listed once,
// and two names that differ only in letter case are two photos.
TEST_F(CliProgram, ListsEachFileOnceAndLetterCaseTwinsAsTwo)
{
    std::filesystem::create_directory_symlink(Card, Temp.Path() / "link");
    Temp.Write("card/img_0001.jpg", Photo("2010:05:05 10:10:10"));

    const TCliOutcome outcome = RunCli({Card, Temp.Dir() + "link"});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    EXPECT_NE(outcome.Out.find("3 files: 3 renamed, 0 left alone, 0 failed."), std::string::npos) << outcome.Out;
    EXPECT_TRUE(Exists(Card + "/20100505.101010.jpg"));
    EXPECT_TRUE(Exists(Card + "/20080911.140509.jpg"));
    EXPECT_TRUE(Exists(Card + "/20080911.140509(0002).JPG"));
}

// A link to a photo is listed as a link and left alone, in the plan and in the run: never
// renamed, nor the photo through it. With -r, a link to a folder is named and not followed,
// and hidden folders are passed over.
TEST_F(CliProgram, LeavesLinksAndHiddenFoldersAlone)
{
    Temp.Write("outside/IMG_0100.jpg", Photo("2012:12:12 12:12:12"));
    std::filesystem::create_symlink(Temp.Path() / "outside/IMG_0100.jpg", Card + "/IMG_0005.jpg");
    std::filesystem::create_directory_symlink(Temp.Path() / "outside", Card + "/more");
    Temp.Write("card/.thumbnails/IMG_0006.jpg", Photo("2013:01:01 01:01:01"));

    const TCliOutcome planned = RunCli({"-n", "-r", Card});
    const TCliOutcome outcome = RunCli({"-r", Card});

    for (const TCliOutcome *run : {&planned, &outcome}) {
        EXPECT_EQ(run->Code, 0) << run->Err;
        EXPECT_NE(run->Out.find(Card + "/IMG_0005.jpg (a symbolic link: left alone)\n"), std::string::npos) << run->Out;
        EXPECT_NE(run->Out.find(Card + "/more (a symbolic link: left alone)\n"), std::string::npos) << run->Out;
        EXPECT_EQ(run->Out.find("IMG_0006"), std::string::npos) << run->Out;
    }
    EXPECT_NE(outcome.Out.find("6 files: 4 renamed, 2 left alone, 0 failed.\n"), std::string::npos) << outcome.Out;
    EXPECT_TRUE(std::filesystem::is_symlink(Card + "/IMG_0005.jpg"));
    EXPECT_EQ(FolderEntries(Temp.Dir() + "outside"), std::vector<std::string>{"IMG_0100.jpg"});
    EXPECT_TRUE(Exists(Card + "/.thumbnails/IMG_0006.jpg"));
    // Asked for, the hidden folder is searched too.
    EXPECT_NE(RunCli({"-n", "-r", "--hidden", Card}).Out.find("IMG_0006.jpg ->"), std::string::npos);
}

// "link/.." is the folder above the link's target, not the folder that holds the link: the
// journal records the folder the rename used, and the undo goes back there.
TEST_F(CliProgram, JournalsTheFolderTheFileSystemResolved)
{
    std::filesystem::create_directories(Temp.Path() / "real/sub");
    Temp.Write("real/IMG_0009.jpg", Photo("2011:11:11 11:11:11"));
    std::filesystem::create_directory_symlink(Temp.Path() / "real/sub", Temp.Path() / "link");
    const std::string journal = Temp.Dir() + "run.journal";

    ASSERT_EQ(RunCli({"--journal", journal, Temp.Dir() + "link/../IMG_0009.jpg"}).Code, 0);
    ASSERT_TRUE(Exists(Temp.Dir() + "real/20111111.111111.jpg"));
    // A file under the new name in the folder that holds the link, where a text fold would look.
    Temp.Write("20111111.111111.jpg", "unrelated");
    Temp.Write("IMG_0009.jpg.keep", "");

    const TCliOutcome undo = RunCli({"--undo", journal});

    EXPECT_EQ(undo.Code, 0) << undo.Out << undo.Err;
    EXPECT_TRUE(Exists(Temp.Dir() + "real/IMG_0009.jpg"));
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "20111111.111111.jpg"), "unrelated");
    EXPECT_FALSE(Exists(Temp.Dir() + "IMG_0009.jpg"));
}

// Dates from three sources and two cameras, one of them with its clock an hour behind: each
// line says where its date came from, also after the run took the date out of the file name.
TEST_F(CliProgram, NamesByShiftedAndFileNameDatesAndSaysWhereEachCameFrom)
{
    const auto camera = [](const char *make, const char *model, const char *shot) {
        return JpegBuilder().Ifd0(ExifTag::Make, TiffValue::Ascii(make)).Model(model).DateTimeOriginal(shot).Bytes();
    };
    const std::string dir = Temp.Dir() + "trip/";
    Temp.Write("trip/a_canon.jpg", camera("Canon", "Canon EOS 5D", "2008:09:11 14:05:09"));
    Temp.Write("trip/b_nikon.jpg", camera("NIKON", "D750", "2008:09:11 15:05:09"));
    Temp.Write("trip/c_clock.jpg", camera("NIKON", "D750", "2100:01:01 00:00:00"));
    Temp.Write("trip/IMG-20190102-WA0003.jpg", JpegBuilder().WithoutExif().Bytes());
    Temp.Write("trip/Screenshot_20200101-101010.jpg", JpegBuilder().WithoutExif().Bytes());

    const TCliOutcome outcome =
        RunCli({"--json", "--without-date", "name", "--shift", "canon canon eos 5d=+1:00", dir});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    std::map<std::string, QJsonObject> byOld;
    for (const QJsonObject &line : JsonLines(outcome.Out))
        byOld[line["old"].toString().toStdString().substr(dir.size())] = line;
    ASSERT_EQ(byOld.size(), 5u);
    const auto newName = [&](const char *old) { return byOld[old]["new"].toString().toStdString().substr(dir.size()); };
    EXPECT_EQ(newName("a_canon.jpg"), "20080911.150509.jpg");
    EXPECT_EQ(byOld["a_canon.jpg"]["date_source"].toString(), "exif");
    EXPECT_EQ(byOld["a_canon.jpg"]["shift"].toString(), "+01:00:00");
    EXPECT_EQ(newName("b_nikon.jpg"), "20080911.150509(0002).jpg");
    EXPECT_TRUE(byOld["b_nikon.jpg"]["shift"].isNull());
    EXPECT_FALSE(byOld["b_nikon.jpg"].contains("suspicious"));
    EXPECT_EQ(newName("c_clock.jpg"), "21000101.000000.jpg");
    EXPECT_EQ(byOld["c_clock.jpg"]["suspicious"].toBool(), true);
    EXPECT_EQ(newName("IMG-20190102-WA0003.jpg"), "20190102.000000.jpg");
    EXPECT_EQ(byOld["IMG-20190102-WA0003.jpg"]["date_source"].toString(), "file-name");
    EXPECT_EQ(byOld["IMG-20190102-WA0003.jpg"]["date_only"].toBool(), true);
    EXPECT_EQ(newName("Screenshot_20200101-101010.jpg"), "20200101.101010.jpg");
    EXPECT_FALSE(byOld["Screenshot_20200101-101010.jpg"].contains("date_only"));
    EXPECT_TRUE(Exists(dir + "20190102.000000.jpg"));

    // Without the choice, the messenger copy keeps its name and has no date.
    const TCliOutcome kept = RunCli({"-n", "--json", Temp.Dir() + "card/sub.jpg/scan.jpg"});
    const std::vector<QJsonObject> lines = JsonLines(kept.Out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]["date_source"].isNull());
    EXPECT_TRUE(lines[0].contains("date_source"));
}

// The command line speaks English throughout: with ASCII names, every byte it writes in any
// mode, failures and usage errors included, is ASCII.
TEST_F(CliProgram, SaysEverythingInEnglish)
{
    Temp.Write("out/20080911.140509.jpg", "taken");
    ASSERT_EQ(::mkfifo((Card + "/broken.jpg").c_str(), 0644), 0);
    const std::string journal = Temp.Dir() + "run.journal";
    const std::vector<std::vector<std::string>> modes = {
        {"-n", "-r", Card},
        {"-n", "--json", "-r", Card},
        {"--json", "-c", Temp.Dir() + "out", Card},
        {"-r", "--journal", journal, Card},
        {"--undo", journal},
        {"--json", "--undo", journal},
        {"--undo", Card + "/notes.txt"},
        {"-p", "bogus", Card},
    };
    for (const std::vector<std::string> &arguments : modes) {
        const TCliOutcome outcome = RunCli(arguments);
        const std::string said = outcome.Out + outcome.Err;
        EXPECT_FALSE(said.empty());
        for (const char c : said)
            ASSERT_LT(static_cast<unsigned char>(c), 0x80) << arguments.front() << ": " << said;
    }
}

// The dry run prints the plan: the same steps as the window shows for the same photos.
class CliPlan : public testing::TestWithParam<TPlanCase> {};

TEST_P(CliPlan, PrintsThePlanOfTheSharedCases)
{
    const TPlanCase &plan = GetParam();
    TempFolder temp;
    for (const TPlanPhoto &photo : plan.Photos)
        temp.Write(std::string("card/") + photo.Name, photo.Shot ? JpegBuilder().DateTimeOriginal(photo.Shot).Bytes()
                                                                 : JpegBuilder().WithoutExif().Bytes());
    std::vector<std::string> arguments = {"-n", "--json", "-p", *plan.Pattern ? plan.Pattern : "none"};
    if (*plan.Prefix)
        arguments.insert(arguments.end(), {"--prefix", plan.Prefix});
    if (plan.Copy) {
        std::filesystem::create_directory(temp.Path() / "save");
        arguments.insert(arguments.end(), {"-c", temp.Dir() + "save"});
    }
    arguments.push_back(temp.Dir() + "card");

    const TCliOutcome outcome = RunCli(arguments);

    ASSERT_EQ(outcome.Code, 0) << outcome.Err;
    const std::vector<QJsonObject> lines = JsonLines(outcome.Out);
    ASSERT_EQ(lines.size(), plan.Steps.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TPlanExpectedStep &step = plan.Steps[i];
        EXPECT_EQ(lines[i]["old"].toString().toStdString(), temp.Dir() + step.Source);
        EXPECT_EQ(lines[i]["new"].toString().toStdString(), temp.Dir() + step.Target);
        EXPECT_EQ(lines[i]["outcome"].toString(),
                  step.Operation == TPlanOperation::poLeaveAlone ? "ignored" : "planned");
    }
}

INSTANTIATE_TEST_SUITE_P(, CliPlan, testing::ValuesIn(PlanCases()),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
