// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TParseFileThread.h"

#include "platform/FileOps.h"

#include "JpegBuilder.h"
#include "TempFolder.h"
#include "TestUiLoop.h"
#include "exif/TExif.h"
#include "platform/FileDate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto Deadline = 20s;

struct Report {
    std::string Path;
    TParseStatus Status;
    bool operator==(const Report &) const = default;
};

void PrintTo(const Report &r, std::ostream *os)
{
    *os << "{\"" << r.Path << "\", " << static_cast<int>(r.Status) << "}";
}

// Records the worker's reports (made on the UI loop) for the test thread to wait on.
class ReportLog : public IParseObserver {
public:
    void FileParsed(const std::string &path, TParseStatus status) override
    {
        {
            const std::lock_guard<std::mutex> guard(Lock);
            Reports.push_back({path, status});
        }
        Changed.notify_all();
    }

    // True once at least count reports have come; false after the deadline.
    bool WaitForCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(Lock);
        return Changed.wait_for(lock, Deadline, [&] { return Reports.size() >= count; });
    }

    std::vector<Report> Snapshot()
    {
        const std::lock_guard<std::mutex> guard(Lock);
        return Reports;
    }

private:
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<Report> Reports;
};

const Report Idle{"", TParseStatus::psIdle};

// The window's side of the worker, with a plain loop thread as its UI thread: the queue, the
// work list with its path index, and a started worker that has made its first idle report.
class WorkerTest : public testing::Test {
protected:
    ~WorkerTest() override
    {
        Ui.RunAndWait([this] { Worker.reset(); });
    }

    void SetUp() override
    {
        Start(HandOverAfter);
        ASSERT_TRUE(Log.WaitForCount(1));
        ASSERT_EQ(Log.Snapshot(), std::vector<Report>{Idle});
    }

    // Starts a worker with the paths queued for it beforehand, if any: it then takes them
    // all in its first series, with no idle report before.
    void Start(std::chrono::milliseconds handOverAfter, const std::vector<std::string> &queued = {})
    {
        Worker = std::make_unique<TParseFileThread>(Queue, Batch, Ui, handOverAfter);
        Told = Worker->AddObserver(&Log);
        if (!queued.empty())
            Worker->SetActive(true);
        for (const std::string &path : queued)
            Queue.Push(std::make_unique<TFileNameObject>(path));
        Worker->start();
    }

    // The calls the UI loop has run so far, counted after the last one has ended.
    int CallsRun()
    {
        int calls = 0;
        Ui.RunAndWait([&] { calls = Ui.CallsRun(); });
        return calls;
    }

    // Writes a file with the given content and last-write moment; returns its path.
    std::string MakeFile(const std::string &relative, const std::string &bytes = "data",
                         std::time_t modified = 1230000001) const
    {
        const std::string path = Folder.Write(relative, bytes);
        const timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }

    // Adds the paths as the window does (switch on, push each) in one UI step, waits for their
    // reports and the idle report that follows, and returns the reports of the paths.
    std::vector<Report> Analyse(const std::vector<std::string> &paths)
    {
        const std::size_t before = Log.Snapshot().size();
        Ui.RunAndWait([&] {
            Worker->SetActive(true);
            for (const std::string &path : paths)
                Queue.Push(std::make_unique<TFileNameObject>(path));
        });
        EXPECT_TRUE(Log.WaitForCount(before + paths.size() + 1));
        const std::vector<Report> all = Log.Snapshot();
        EXPECT_EQ(all.size(), before + paths.size() + 1);
        EXPECT_EQ(all.back(), Idle) << "a series always ends with one idle report";
        return {all.begin() + static_cast<std::ptrdiff_t>(before),
                all.begin() + static_cast<std::ptrdiff_t>(before + paths.size())};
    }

    // Copies of the listed records, in list order.
    std::vector<TFileInfo> Listed()
    {
        std::vector<TFileInfo> records;
        Ui.RunAndWait([&] {
            for (int i = 0; i < List.Count(); ++i)
                records.push_back(*List.Item(i));
        });
        return records;
    }

    std::vector<std::string> ListedPaths()
    {
        std::vector<std::string> paths;
        for (const TFileInfo &record : Listed())
            paths.push_back(record.FullPath());
        return paths;
    }

    TempFolder Folder;
    TestUiLoop Ui;
    TFileQueue Queue;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
    ReportLog Log;
    TObserverRegistration Told; // declared before the worker: it is told until the worker ends
    std::unique_ptr<TParseFileThread> Worker;
    std::chrono::milliseconds HandOverAfter = TParseFileThread::DefaultHandOverAfter;
};

// A worker that hands over every file on its own, so that a test can hold it in the hand-over
// of one file.
class WorkerOneByOneTest : public WorkerTest {
protected:
    WorkerOneByOneTest() { HandOverAfter = std::chrono::milliseconds(0); }
};

// A worker that each test starts itself.
class WorkerHandOverTest : public WorkerTest {
protected:
    void SetUp() override {}
};

TEST_F(WorkerTest, StaysQuietAfterItsOneIdleReportUntilSomethingIsPushed)
{
    // A worker that cycled while idle would have its reports served between these calls.
    for (int i = 0; i < 200; ++i)
        Ui.RunAndWait([] {});
    EXPECT_EQ(Log.Snapshot(), std::vector<Report>{Idle});

    const std::string photo = MakeFile("photo.bmp");
    EXPECT_EQ(Analyse({photo}), (std::vector<Report>{{photo, TParseStatus::psIgnored}}));
    for (int i = 0; i < 200; ++i)
        Ui.RunAndWait([] {});
    EXPECT_EQ(Log.Snapshot().size(), 3u);
}

TEST_F(WorkerTest, ListsEachFileOnceHoweverItIsReachedAndLetterCaseTwinsAsTwoFiles)
{
    const std::string photo = MakeFile("Trip/photo.bmp");
    const std::string twin = MakeFile("Trip/PHOTO.bmp");
    std::filesystem::create_directory_symlink(Folder.Path() / "Trip", Folder.Path() / "Link");
    const std::string viaLink = Folder.Dir() + "Link/photo.bmp";
    const std::vector<Report> reports = Analyse({photo, photo, viaLink, twin});
    EXPECT_EQ(reports, (std::vector<Report>{{photo, TParseStatus::psIgnored},
                                            {photo, TParseStatus::psIgnored},
                                            {viaLink, TParseStatus::psIgnored},
                                            {twin, TParseStatus::psIgnored}}));
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{photo, twin}));
}

TEST_F(WorkerTest, ListsPathsThatDifferOnlyInAMultiByteCharacter)
{
    // "é" and "É" are C3 A9 and C3 89 in UTF-8: only ASCII letters are folded.
    const std::string small = MakeFile("\xC3\xA9t\xC3\xA9.bmp");
    const std::string capital = MakeFile("\xC3\x89t\xC3\xA9.bmp");
    Analyse({small, capital});
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{small, capital}));
}

TEST_F(WorkerTest, FollowsARecordThatARunGaveANewPath)
{
    const std::string oldPath = MakeFile("old.bmp");
    Analyse({oldPath});
    const std::string newPath = Folder.Dir() + "new.bmp";
    Ui.RunAndWait([&] {
        // What the run does after renaming the file on disk.
        std::filesystem::rename(oldPath, newPath);
        TFileInfo *record = List.Item(0);
        record->BaseName = "new";
        Batch.PathIndex().RecordMoved(record);
    });
    MakeFile("old.bmp");

    Analyse({newPath, oldPath});
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{newPath, oldPath}));
}

TEST_F(WorkerTest, AnalysesAPathAgainAfterItsRecordWasRemoved)
{
    const std::string photo = MakeFile("photo.bmp");
    Analyse({photo});
    Ui.RunAndWait([&] { List.RemoveRecord(List.Item(0)); });
    Analyse({photo});
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{photo});
}

struct ExtensionCase {
    const char *Name;
    const char *File; // relative to the test folder
    std::string Content;
    TParseStatus Status;
    bool Listed;
    const char *Dir; // relative, as the record keeps it
    const char *BaseName;
    const char *Ext;
};

class WorkerExtensionTest : public WorkerTest, public testing::WithParamInterface<ExtensionCase> {};

TEST_P(WorkerExtensionTest, ClassifiesByExtensionAndSplitsThePath)
{
    const ExtensionCase &c = GetParam();
    const std::string path = MakeFile(c.File, c.Content);
    EXPECT_EQ(Analyse({path}), (std::vector<Report>{{path, c.Status}}));
    const std::vector<TFileInfo> listed = Listed();
    ASSERT_EQ(listed.size(), c.Listed ? 1u : 0u);
    if (!c.Listed)
        return;
    const TFileInfo &record = listed[0];
    EXPECT_TRUE(record.IsValid);
    EXPECT_EQ(record.Status, TFileStatus::fsPending);
    EXPECT_EQ(record.Dir, Folder.Dir() + c.Dir);
    EXPECT_EQ(record.BaseName, c.BaseName);
    EXPECT_EQ(record.Ext, c.Ext);
    EXPECT_FALSE(record.HasExifDate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerExtensionTest,
    testing::Values(
        ExtensionCase{"TiffInCapitals", "scan.TIF", "II*", TParseStatus::psDone, true, "", "scan", ".TIF"},
        ExtensionCase{"Sidecar", "scan.tif.xmp", "<x:xmpmeta/>", TParseStatus::psIgnored, false, "", "", ""},
        ExtensionCase{"NoExtension", "README", "x", TParseStatus::psIgnored, false, "", "", ""},
        ExtensionCase{"DotInFolderOnly", "a.jpg/photo", "x", TParseStatus::psIgnored, false, "", "", ""},
        ExtensionCase{"JpegAfterAnotherDot", "photo.jpg.txt", JpegBuilder().WithoutExif().Bytes(),
                      TParseStatus::psIgnored, false, "", "", ""},
        ExtensionCase{"BitmapInCapitals", "sub/Logo.BMP", "BM", TParseStatus::psIgnored, true, "sub/", "Logo", ".BMP"},
        ExtensionCase{"Icon", "app.ico", "x", TParseStatus::psIgnored, true, "", "app", ".ico"},
        ExtensionCase{"EnhancedMetafile", "chart.emf", "x", TParseStatus::psIgnored, true, "", "chart", ".emf"},
        ExtensionCase{"WindowsMetafile", "chart.Wmf", "x", TParseStatus::psIgnored, true, "", "chart", ".Wmf"},
        ExtensionCase{"TeeChart", "graph.tee", "x", TParseStatus::psIgnored, true, "", "graph", ".tee"},
        ExtensionCase{"JpgInCapitals", "IMG_0001.JPG", JpegBuilder().WithoutExif().Bytes(), TParseStatus::psDone, true,
                      "", "IMG_0001", ".JPG"},
        ExtensionCase{"Jpe", "a.b.jpe", JpegBuilder().WithoutExif().Bytes(), TParseStatus::psDone, true, "", "a.b",
                      ".jpe"},
        ExtensionCase{"JpegMixedCase", "x/y/pic.JpEg", JpegBuilder().WithoutExif().Bytes(), TParseStatus::psDone, true,
                      "x/y/", "pic", ".JpEg"},
        ExtensionCase{"NameIsOnlyExtension", ".jpg", JpegBuilder().WithoutExif().Bytes(), TParseStatus::psDone, true,
                      "", "", ".jpg"}),
    [](const testing::TestParamInfo<ExtensionCase> &info) { return std::string(info.param.Name); });

TEST_F(WorkerTest, ReportsAnUnreadableJpegAsAnErrorAndListsNothing)
{
    const std::string empty = MakeFile("empty.jpg", "");
    const std::string cut = MakeFile("cut.jpg", "\xFF");
    const std::string folder = Folder.Dir() + "folder.jpg";
    std::filesystem::create_directory(folder);
    const std::string good = MakeFile("good.jpg", JpegBuilder().WithoutExif().Bytes());
    EXPECT_EQ(Analyse({empty, cut, folder, good}), (std::vector<Report>{{empty, TParseStatus::psError},
                                                                        {cut, TParseStatus::psError},
                                                                        {folder, TParseStatus::psError},
                                                                        {good, TParseStatus::psDone}}));
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{good});
}

TDateTime LocalDate(int year, int month, int day, int hour, int minute, int second)
{
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, second, 0}, value));
    return value;
}

struct ExifCase {
    const char *Name;
    std::string Bytes;
    bool HasExifDate;
    TDateTime ExifDate;
    const char *OriginalDate;
    const char *ISO;
};

class WorkerExifTest : public WorkerTest, public testing::WithParamInterface<ExifCase> {};

// Whatever the EXIF data, a readable JPEG is listed; the summary is taken only together with
// a shooting date that is a real date and time.
TEST_P(WorkerExifTest, TakesTheSummaryOnlyWithAUsableShootingDate)
{
    const ExifCase &c = GetParam();
    const std::string path = MakeFile("photo.jpg", c.Bytes);
    EXPECT_EQ(Analyse({path}), (std::vector<Report>{{path, TParseStatus::psDone}}));
    const std::vector<TFileInfo> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    const TFileInfo &record = listed[0];
    EXPECT_EQ(record.HasExifDate, c.HasExifDate);
    EXPECT_EQ(record.ExifDate, c.ExifDate);
    EXPECT_EQ(record.OriginalDate, c.OriginalDate);
    EXPECT_EQ(record.ISO, c.ISO);
    if (!c.HasExifDate) {
        for (const std::string *text : {&record.Aperture, &record.CameraModel, &record.Software, &record.ExposureTime,
                                        &record.ShutterSpeed, &record.DigitizedDate})
            EXPECT_EQ(*text, "");
        EXPECT_EQ(record.Flash, 0);
    }
}

JpegBuilder WithSummary(JpegBuilder builder)
{
    return builder.Model("PowerShot A95")
        .Software("Ver 1.0")
        .Iso(200)
        .Flash(0x19)
        .ApertureValue(297, 100)
        .ExposureTime(1, 60)
        .ShutterSpeedValue(6, 1)
        .DateTimeDigitized("2008:06:01 14:31:00");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerExifTest,
    testing::Values(
        ExifCase{"NoExifSegment", JpegBuilder().WithoutExif().Bytes(), false, 0, "", ""},
        ExifCase{"NoShootingDate", WithSummary(JpegBuilder()).Bytes(), false, 0, "", ""},
        ExifCase{"AllZeroDate", WithSummary(JpegBuilder()).DateTimeOriginal("0000:00:00 00:00:00").Bytes(), false, 0,
                 "", ""},
        ExifCase{"BlankDate", WithSummary(JpegBuilder()).DateTimeOriginal("    :  :     :  :  ").Bytes(), false, 0, "",
                 ""},
        ExifCase{"NoSuchDay", WithSummary(JpegBuilder()).DateTimeOriginal("2007:02:29 10:00:00").Bytes(), false, 0, "",
                 ""},
        ExifCase{"DateWithoutIso", JpegBuilder().DateTimeOriginal("2008:06:01 14:30:00").Bytes(), true,
                 LocalDate(2008, 6, 1, 14, 30, 0), "2008:06:01 14:30:00", "0"},
        ExifCase{"BigEndianDate",
                 JpegBuilder(JpegBuilder::ByteOrder::Big).DateTimeOriginal("2009:01:01 00:07:03").Iso(80).Bytes(), true,
                 LocalDate(2009, 1, 1, 0, 7, 3), "2009:01:01 00:07:03", "80"},
        ExifCase{"DateWithoutSeconds", JpegBuilder().DateTimeOriginal("2008:06:01 14:30").Iso(64000).Bytes(), true,
                 LocalDate(2008, 6, 1, 14, 30, 0), "2008:06:01 14:30", "64000"}),
    [](const testing::TestParamInfo<ExifCase> &info) { return std::string(info.param.Name); });

TEST_F(WorkerTest, CopiesTheReadersSummaryWithTheShootingDate)
{
    const std::string bytes = WithSummary(JpegBuilder()).DateTimeOriginal("2008:06:01 14:30:00").Bytes();
    const std::string path = MakeFile("photo.jpg", bytes);
    Analyse({path});
    const std::vector<TFileInfo> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    const TFileInfo &record = listed[0];

    TExif exif;
    ASSERT_TRUE(exif.ReadFromFile(path));
    EXPECT_TRUE(record.HasExifDate);
    EXPECT_EQ(record.ISO, "200");
    EXPECT_EQ(record.CameraModel, "PowerShot A95");
    EXPECT_EQ(record.Software, "Ver 1.0");
    EXPECT_EQ(record.DigitizedDate, "2008:06:01 14:31:00");
    EXPECT_EQ(record.Flash, 0x19);
    EXPECT_EQ(record.ExposureTime, exif.ExposureTimeText);
    EXPECT_NE(record.ExposureTime, "");
    // The f-number from the APEX aperture 2.97, the shutter from the exposure time.
    EXPECT_EQ(record.Aperture, "F2.8");
    EXPECT_EQ(record.ShutterSpeed, "1/60 seconds");
}

TEST_F(WorkerTest, KeepsNoDataOfAPreviousPhotoForTheNextOne)
{
    const std::string dated =
        MakeFile("a.jpg", WithSummary(JpegBuilder()).DateTimeOriginal("2008:06:01 14:30:00").Bytes());
    const std::string plain = MakeFile("b.jpg", JpegBuilder().WithoutExif().Bytes());
    Analyse({dated, plain});
    const std::vector<TFileInfo> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].HasExifDate);
    EXPECT_FALSE(listed[1].HasExifDate);
    EXPECT_EQ(listed[1].CameraModel, "");
}

TEST_F(WorkerTest, TakesTheFileDateAtEvenSeconds)
{
    const std::time_t odd = 1230000001;
    const std::string photo = MakeFile("photo.bmp", "BM", odd);
    Analyse({photo});
    TDateTime expected = 0;
    ASSERT_TRUE(TryDosFileDate(odd - 1, expected));
    const std::vector<TFileInfo> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].HasFileDate);
    EXPECT_EQ(listed[0].FileDate, expected);
}

TEST_F(WorkerTest, ReportsAnErrorAndGoesOnWhenTheFileIsGone)
{
    const std::string gone = Folder.Dir() + "gone.bmp";
    const std::string photo = MakeFile("photo.bmp");
    EXPECT_EQ(Analyse({gone, photo}),
              (std::vector<Report>{{gone, TParseStatus::psError}, {photo, TParseStatus::psIgnored}}));
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{photo});
}

// A file date is needed only when a photo without shooting date is to be named after it: a
// 1970 modification time, which no MS-DOS date holds, leaves the photo listed without one.
TEST_F(WorkerTest, ListsAPhotoWhoseFileDateLiesOutsideTheMsDosYears)
{
    const std::string dated = MakeFile("dated.jpg", JpegBuilder().DateTimeOriginal("2008:06:01 14:30:00").Bytes(), 0);
    const std::string undated = MakeFile("undated.jpg", JpegBuilder().WithoutExif().Bytes(), 0);
    const std::string picture = MakeFile("old.bmp", "BM", 0);
    EXPECT_EQ(Analyse({dated, undated, picture}),
              (std::vector<Report>{
                  {dated, TParseStatus::psDone}, {undated, TParseStatus::psDone}, {picture, TParseStatus::psIgnored}}));
    const std::vector<TFileInfo> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(listed[0].HasExifDate);
    EXPECT_EQ(listed[0].ExifDate, LocalDate(2008, 6, 1, 14, 30, 0));
    EXPECT_FALSE(listed[1].HasExifDate);
    for (const TFileInfo &record : listed) {
        EXPECT_FALSE(record.HasFileDate);
        EXPECT_EQ(record.FileDate, 0);
    }
}

TEST_F(WorkerOneByOneTest, DropsThePathsQueuedWhenCancelledButFinishesTheCurrentFile)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 30; ++i)
        paths.push_back(MakeFile("photo" + std::to_string(i) + ".bmp"));

    Ui.RunAndWait([&] {
        Worker->SetActive(true);
        for (const std::string &path : paths)
            Queue.Push(std::make_unique<TFileNameObject>(path));
        // The worker finished the first path and waits for its hand-over: cancel now.
        ASSERT_TRUE(Ui.WaitForQueuedCall(Deadline));
        Worker->SetActive(false);
    });

    // Start-up idle, the first file, one idle report per dropped path, the empty queue.
    ASSERT_TRUE(Log.WaitForCount(1 + 1 + 29 + 1));
    std::vector<Report> expected{Idle, {paths[0], TParseStatus::psIgnored}};
    expected.resize(expected.size() + 30, Idle);
    EXPECT_EQ(Log.Snapshot(), expected);
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{paths[0]});

    EXPECT_EQ(Analyse({paths[7]}), (std::vector<Report>{{paths[7], TParseStatus::psIgnored}}));
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{paths[0], paths[7]}));
}

TEST_F(WorkerTest, DropsWhatIsQueuedBeforeTheFirstAdd)
{
    const std::string photo = MakeFile("photo.bmp");
    Queue.Push(std::make_unique<TFileNameObject>(photo));
    ASSERT_TRUE(Log.WaitForCount(3));
    EXPECT_EQ(Log.Snapshot(), (std::vector<Report>{Idle, Idle, Idle}));
    EXPECT_TRUE(Listed().empty());
}

struct PendingCase {
    const char *Name;
    std::chrono::milliseconds HandOverAfter;
    int Listed; // of the two files queued before the start, those in the pending hand-over
};

class WorkerShutdownTest : public WorkerHandOverTest, public testing::WithParamInterface<PendingCase> {};

TEST_P(WorkerShutdownTest, ShutsDownWhileAHandOverWaitsForTheUiThread)
{
    const PendingCase &c = GetParam();
    const std::vector<std::string> paths{MakeFile("a.bmp"), MakeFile("b.bmp")};
    Ui.RunAndWait([&] {
        // Started from the UI loop, so that the first call it holds is the first hand-over.
        Start(c.HandOverAfter, paths);
        ASSERT_TRUE(Ui.WaitForQueuedCall(Deadline));
        Queue.Push(std::make_unique<TFileNameObject>(MakeFile("c.bmp")));
        // The worker is blocked in its hand-over, which only this thread can run.
        Worker->Shutdown();
        EXPECT_TRUE(Worker->isFinished());
        // The files finished before were handed over during the wait; the rest stays queued,
        // to be released with the queue.
        EXPECT_EQ(List.Count(), c.Listed);
        EXPECT_EQ(Queue.Count(), 3u - static_cast<std::size_t>(c.Listed));
    });
    std::vector<Report> expected;
    for (int i = 0; i < c.Listed; ++i)
        expected.push_back({paths[static_cast<std::size_t>(i)], TParseStatus::psIgnored});
    EXPECT_EQ(Log.Snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerShutdownTest,
                         testing::Values(PendingCase{"OneFile", std::chrono::milliseconds(0), 1},
                                         PendingCase{"Series", std::chrono::hours(1), 2}),
                         [](const testing::TestParamInfo<PendingCase> &info) { return std::string(info.param.Name); });

struct AheadCase {
    const char *Name;
    bool Shutdown; // else a cancel
};

class WorkerAheadTest : public WorkerHandOverTest, public testing::WithParamInterface<AheadCase> {};

// While a hand-over waits for the UI thread the worker goes on with the next file. What it made
// ahead is never listed when the user cancels before its hand-over, and goes back to the queue
// when the worker is shut down.
TEST_P(WorkerAheadTest, AnalysesAheadWhileAHandOverWaitsAndListsNoneOfItAfterAStop)
{
    const AheadCase &c = GetParam();
    const std::vector<std::string> paths{MakeFile("a.bmp"), MakeFile("b.bmp")};
    Ui.RunAndWait([&] {
        Start(std::chrono::milliseconds(0), paths);
        ASSERT_TRUE(Ui.WaitForQueuedCall(Deadline)); // the hand-over of a, held here
        const auto until = std::chrono::steady_clock::now() + Deadline;
        while (Queue.Count() != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(Queue.Count(), 0u) << "b is taken while the hand-over of a waits";
        if (c.Shutdown) {
            Worker->Shutdown();
            EXPECT_EQ(Queue.Count(), 1u) << "b is back in the queue";
        } else {
            Worker->SetActive(false);
        }
    });
    std::vector<Report> expected{{paths[0], TParseStatus::psIgnored}};
    if (!c.Shutdown) {
        expected.insert(expected.end(), {Idle, Idle}); // b dropped, then the empty queue
        ASSERT_TRUE(Log.WaitForCount(expected.size()));
    }
    EXPECT_EQ(Log.Snapshot(), expected);
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{paths[0]});
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerAheadTest,
                         testing::Values(AheadCase{"Cancel", false}, AheadCase{"Shutdown", true}),
                         [](const testing::TestParamInfo<AheadCase> &info) { return std::string(info.param.Name); });

struct GroupingCase {
    const char *Name;
    std::chrono::milliseconds HandOverAfter;
    int Calls; // to the UI thread for five files and the idle report after them
};

class WorkerGroupingTest : public WorkerHandOverTest, public testing::WithParamInterface<GroupingCase> {};

// However the worker groups its hand-overs, the list and the observers see the same series.
TEST_P(WorkerGroupingTest, ReportsTheSameSeriesInAnyGrouping)
{
    const GroupingCase &c = GetParam();
    const std::vector<std::string> paths{MakeFile("a.jpg", JpegBuilder().WithoutExif().Bytes()), MakeFile("b.jpg", ""),
                                         MakeFile("c.bmp"), MakeFile("d.jpg", JpegBuilder().WithoutExif().Bytes()),
                                         MakeFile("e.txt")};
    Start(c.HandOverAfter, paths);
    ASSERT_TRUE(Log.WaitForCount(paths.size() + 1));
    EXPECT_EQ(CallsRun(), c.Calls);
    EXPECT_EQ(Log.Snapshot(), (std::vector<Report>{{paths[0], TParseStatus::psDone},
                                                   {paths[1], TParseStatus::psError},
                                                   {paths[2], TParseStatus::psIgnored},
                                                   {paths[3], TParseStatus::psDone},
                                                   {paths[4], TParseStatus::psIgnored},
                                                   Idle}));
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{paths[0], paths[2], paths[3]}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerGroupingTest,
                         testing::Values(GroupingCase{"OneFileAtATime", std::chrono::milliseconds(0), 6},
                                         GroupingCase{"AllInOneHandOver", std::chrono::hours(1), 2}),
                         [](const testing::TestParamInfo<GroupingCase> &info) { return std::string(info.param.Name); });

// The worker looks at the list before it analyses a path, but a path or file listed while its
// hand-over was under way is only seen at the hand-over: it must not be listed twice.
TEST_F(WorkerHandOverTest, ListsAFileOnceWhenItComesTwiceInOneHandOver)
{
    const std::string photo = MakeFile("Trip/photo.jpg", JpegBuilder().WithoutExif().Bytes());
    std::filesystem::create_directory_symlink(Folder.Path() / "Trip", Folder.Path() / "Link");
    const std::string viaLink = Folder.Dir() + "Link/photo.jpg";
    Start(std::chrono::hours(1), {photo, photo, viaLink});
    ASSERT_TRUE(Log.WaitForCount(4));
    EXPECT_EQ(CallsRun(), 2);
    EXPECT_EQ(Log.Snapshot(), (std::vector<Report>{{photo, TParseStatus::psDone},
                                                   {photo, TParseStatus::psIgnored},
                                                   {viaLink, TParseStatus::psIgnored},
                                                   Idle}));
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{photo});
}

// A cancel that comes while the worker is in the middle of a long series: whenever it comes,
// the files finished before it are listed and reported in queue order, the rest is dropped
// with an idle report each, and one idle report ends the series.
TEST_F(WorkerHandOverTest, CancelInTheMiddleOfASeriesKeepsWhatWasFinished)
{
    Start(std::chrono::hours(1));
    ASSERT_TRUE(Log.WaitForCount(1));
    const std::string bytes = JpegBuilder().WithoutExif().Bytes();
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i)
        paths.push_back(MakeFile("photo" + std::to_string(i) + ".jpg", bytes));
    Ui.RunAndWait([&] {
        Worker->SetActive(true);
        for (const std::string &path : paths)
            Queue.Push(std::make_unique<TFileNameObject>(path));
        Worker->SetActive(false);
    });

    ASSERT_TRUE(Log.WaitForCount(1 + paths.size() + 1));
    const std::vector<Report> reports = Log.Snapshot();
    ASSERT_EQ(reports.size(), 1 + paths.size() + 1);
    std::size_t finished = 0;
    while (finished < paths.size() && reports[1 + finished] != Idle)
        ++finished;
    std::vector<Report> expected{Idle};
    for (std::size_t i = 0; i < paths.size(); ++i)
        expected.push_back(i < finished ? Report{paths[i], TParseStatus::psDone} : Idle);
    expected.push_back(Idle);
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(ListedPaths(),
              std::vector<std::string>(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(finished)));
}

TEST_F(WorkerTest, ShutsDownAnIdleWorker)
{
    Ui.RunAndWait([&] {
        Worker->Shutdown();
        EXPECT_TRUE(Worker->isFinished());
        Worker->Shutdown(); // a second time, as the destructor does after the window's call
    });
    EXPECT_EQ(Log.Snapshot(), std::vector<Report>{Idle});
}

} // namespace
