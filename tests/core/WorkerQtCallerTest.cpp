// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TParseFileThread.h"

#include "platform/FileOps.h"
#include "worker/TQtUiThreadCaller.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Report {
    std::string Path;
    TParseStatus Status;
    bool OnUiThread;
};

class ReportLog : public IParseObserver {
public:
    void FileParsed(const std::string &path, TParseStatus status) override
    {
        Reports.push_back({path, status, QThread::currentThread() == qApp->thread()});
    }

    std::vector<Report> Reports; // touched on the UI thread only
};

// The worker as the window runs it: its calls go through the Qt event loop of this (the main)
// thread.
class WorkerQtCallerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "core_tests";
            static char *argv[] = {name, nullptr};
            App = new QCoreApplication(argc, argv);
        }
    }

    static void TearDownTestSuite()
    {
        delete App;
        App = nullptr;
    }

    WorkerQtCallerTest()
    {
        Worker = std::make_unique<TParseFileThread>(Queue, Batch, Caller);
        Told = Worker->AddObserver(&Log);
    }

    void SetUp() override
    {
        Worker->start();
        ASSERT_TRUE(RunEventsUntil([this] { return Log.Reports.size() == 1; }));
    }

    // Handles events until done() holds; false after the deadline. The timer only makes sure
    // that the wait for events ends now and then to look at the deadline.
    static bool RunEventsUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(20000);
        QTimer tick;
        tick.start(10);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }

    void Add(const std::string &path)
    {
        Worker->SetActive(true);
        Queue.Push(std::make_unique<TFileNameObject>(path));
    }

    static inline QCoreApplication *App = nullptr;
    TempFolder Folder;
    TQtUiThreadCaller Caller;
    TFileQueue Queue;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
    ReportLog Log;
    TObserverRegistration Told; // declared before the worker: it is told until the worker ends
    std::unique_ptr<TParseFileThread> Worker;
};

TEST_F(WorkerQtCallerTest, RunsTheReportsOnTheUiThreadInOrder)
{
    const std::string first = Folder.Write("first.bmp", "BM");
    const std::string second = Folder.Write("second.bmp", "BM");
    Add(first);
    Add(second);
    ASSERT_TRUE(RunEventsUntil([this] { return Log.Reports.size() == 4; }));

    std::vector<std::string> paths;
    for (const Report &report : Log.Reports) {
        EXPECT_TRUE(report.OnUiThread);
        paths.push_back(report.Path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"", first, second, ""}));
    EXPECT_EQ(List.Count(), 2);
    Worker.reset();
}

TEST_F(WorkerQtCallerTest, ReleasingTheWorkerNeverDropsAPathItHasTaken)
{
    const std::string photo = Folder.Write("photo.bmp", "BM");
    Add(photo);
    // Once the path has left the queue the worker is bound either to hand it over, asking the
    // UI thread on the way (and this thread handles no events until it releases the worker),
    // or to put it back in the queue. Regression: a release between the take and the worker's
    // look at its switch dropped the file, about once in a thousand runs.
    const QDeadlineTimer deadline(20000);
    while (Queue.Count() != 0 && !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_EQ(Queue.Count(), 0u);

    Worker.reset();

    if (List.Count() == 1) {
        ASSERT_EQ(Log.Reports.size(), 2u);
        EXPECT_EQ(Log.Reports[1].Path, photo);
    } else {
        EXPECT_EQ(Queue.Count(), 1u);
        EXPECT_EQ(Log.Reports.size(), 1u);
    }
}

} // namespace
