#include "cli/TCliProgram.h"

#include "FolderProbe.h"
#include "JpegBuilder.h"
#include "TempFolder.h"
#include "platform/FileOps.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <sys/stat.h>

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
    EXPECT_NE(outcome.Out.find("操作已经完成，一共是5个，其中成功4个，忽略1个，失败0个。\n"), std::string::npos);
}

TEST_F(CliProgram, ADryRunChangesNothingAndItsJsonParses)
{
    const auto before = TreeOf(Card);

    const TCliOutcome outcome = RunCli({"--dry-run", "--json", "--recursive", "--prefix", "照片 \"1\"", Card});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    EXPECT_EQ(TreeOf(Card), before);
    const std::vector<QJsonObject> lines = JsonLines(outcome.Out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]["old"].toString().toStdString(), Card + "/IMG_0002.JPG");
    EXPECT_EQ(lines[1]["new"].toString().toStdString(), Card + "/照片 \"1\"20080911.140509(0002).JPG");
    EXPECT_EQ(lines[1]["outcome"].toString(), "planned");
    EXPECT_EQ(lines[4]["outcome"].toString(), "ignored");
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
    EXPECT_EQ(byOld[Card + "/IMG_0002.JPG"]["reason"].toString(), "目标文件已存在");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "out/20080911(0002).JPG"), "already here");
    EXPECT_EQ(ReadWholeFile(Temp.Dir() + "out/20080911.jpg"), Photo("2008:09:11 14:05:09"));
    EXPECT_TRUE(Exists(Card + "/IMG_0001.jpg"));
    EXPECT_NE(outcome.Err.find("操作已经完成，一共是2个，其中成功1个，忽略0个，失败1个。"), std::string::npos);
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
    EXPECT_NE(again.Out.find("操作已经完成，一共是4个，其中成功0个，忽略4个，失败0个。"), std::string::npos) << again.Out;
}

TEST_F(CliProgram, ListsAPhotoNamedTwiceOnce)
{
    const TCliOutcome outcome = RunCli({"-n", Card + "/IMG_0001.jpg", Card + "//./IMG_0001.jpg", Card + "/"});

    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, Card + "/IMG_0001.jpg -> " + Card + "/20080911.140509.jpg\n" + Card + "/IMG_0002.JPG -> "
                               + Card + "/20080911.140509(0002).JPG\n");
}

} // namespace
