// SPDX-License-Identifier: GPL-3.0-or-later
// The run and the undo without the window: a batch over a temporary folder, the window's
// messages, lock and rows recorded. The run locks once, reports each step and its end, keeps
// the worker's calls waiting until it has ended, says its summary and stops at the progress
// dialog's cancel; the undo takes the files back, also from a journal an earlier session left.
#include "PendingRecord.h"
#include "TempFolder.h"
#include "base/DateTime.h"
#include "platform/FileOps.h"
#include "ui/TEventPacer.h"
#include "ui/TProgressForm.h"
#include "ui/TRunController.h"
#include "worker/TQtUiThreadCaller.h"

#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingWindow : public IWindowHost, public IRunView {
public:
    QStringList Messages;
    QStringList Panel0;
    QList<bool> Locks;
    int Steps = 0;
    int Restored = 0;
    int Ended = 0;
    std::function<void()> OnStep;

    int ShowMessageBox(const QString &text, QMessageBox::Icon) override
    {
        Messages << text;
        return QMessageBox::Ok;
    }
    void SetStatusText(int panel, const QString &text) override
    {
        if (panel == 0)
            Panel0 << text;
    }
    void SetBusy(bool busy) override { Locks << busy; }
    void StepDone(const TFileInfo *, TStepOutcome) override
    {
        ++Steps;
        if (OnStep)
            OnStep();
    }
    void RecordRestored(const TFileInfo *record) override { Restored += record ? 1 : 0; }
    void RunEnded() override { ++Ended; }
};

} // namespace

class RunControllerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempFolder> Folder;
    std::unique_ptr<TempFolder> StateFolder;
    std::unique_ptr<TFileOps> FileOps;
    std::unique_ptr<TRenameBatch> Batch;
    std::unique_ptr<TProgressForm> Progress;
    std::unique_ptr<TQtUiThreadCaller> Caller;
    std::unique_ptr<RecordingWindow> Window;
    std::unique_ptr<TRunController> Runner;

    // A fresh batch and controller over the same folders, as a new session of the window has.
    void StartSession()
    {
        Runner.reset();
        Batch = std::make_unique<TRenameBatch>(*FileOps);
        Batch->List().SetDatePattern(DatePatterns().front());
        Window = std::make_unique<RecordingWindow>();
        Runner = std::make_unique<TRunController>(*Batch, *Window, *Window, *Progress, *Caller);
    }

    // IMG_0.jpg ... shot a second apart, listed.
    std::vector<std::string> ListPhotos(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".jpg";
            paths.push_back(Folder->Write(name, "photo " + std::to_string(i)));
            Batch->Add(NewPendingRecord(Folder->Dir(), name, TDateTimeParts{2008, 9, 11, 14, 5, i}));
        }
        return paths;
    }

    static int Present(const std::vector<std::string> &paths)
    {
        int present = 0;
        for (const std::string &path : paths)
            present += std::filesystem::exists(path) ? 1 : 0;
        return present;
    }

private slots:
    void init()
    {
        Folder = std::make_unique<TempFolder>();
        StateFolder = std::make_unique<TempFolder>();
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(StateFolder->Path().string()));
        // A full turn of events between every two files, so that a cancel or a call posted
        // meanwhile is seen at the next file.
        TEventPacer::EventsMs = 0;
        FileOps = std::make_unique<TFileOps>();
        Progress = std::make_unique<TProgressForm>(nullptr);
        Caller = std::make_unique<TQtUiThreadCaller>();
        StartSession();
    }

    void cleanup()
    {
        Runner.reset();
        Batch.reset();
        Progress.reset();
        Caller.reset();
        Folder.reset();
        StateFolder.reset();
    }

    void runLocksOnceReportsEveryStepAndSaysTheSummary()
    {
        const std::vector<std::string> photos = ListPhotos(3);

        Runner->Run();

        QCOMPARE(Present(photos), 0);
        QCOMPARE(Window->Locks, (QList<bool>{true, false}));
        QCOMPARE(Window->Steps, 3);
        QCOMPARE(Window->Ended, 1);
        const QString summary = QStringLiteral("操作已经完成，一共是3个，其中成功3个，忽略0个，失败0个。");
        QCOMPARE(Window->Messages, QStringList{summary});
        QCOMPARE(Window->Panel0, QStringList{summary});
        QVERIFY(std::filesystem::exists(TRunController::JournalPath()));
        QVERIFY(TRunController::JournalPath().starts_with(StateFolder->Dir()));
    }

    void theWorkersCallsWaitUntilTheRunHasEnded()
    {
        ListPhotos(2);
        bool called = false;
        bool calledDuringRun = false;
        // Events are handled between the two files: a call not held would run there.
        Window->OnStep = [&] {
            calledDuringRun = calledDuringRun || called;
            Caller->Post([&called] { called = true; });
        };

        Runner->Run();

        QVERIFY(!calledDuringRun);
        QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
    }

    void theProgressDialogsCancelStopsTheRunAtTheNextFile()
    {
        const std::vector<std::string> photos = ListPhotos(4);
        // The dialog has its cancel from the first file's report on.
        Window->OnStep = [this] {
            if (Window->Steps == 2)
                Progress->btnCancel->click();
        };

        Runner->Run();

        QCOMPARE(Present(photos), 2);
        QCOMPARE(Window->Locks, (QList<bool>{true, false}));
        QCOMPARE(Window->Ended, 1);
        QCOMPARE(Window->Messages.size(), 1);
        QVERIFY2(Window->Messages.front().contains(QStringLiteral("成功2个")), qPrintable(Window->Messages.front()));
        QVERIFY2(Window->Messages.front().contains(QStringLiteral("已取消")), qPrintable(Window->Messages.front()));
    }

    void undoTakesTheRunBack()
    {
        const std::vector<std::string> photos = ListPhotos(2);
        Runner->Run();
        Window = std::make_unique<RecordingWindow>();
        Runner = std::make_unique<TRunController>(*Batch, *Window, *Window, *Progress, *Caller);

        Runner->Undo();

        QCOMPARE(Present(photos), 2);
        QCOMPARE(Window->Locks, (QList<bool>{true, false}));
        QCOMPARE(Window->Restored, 2);
        QCOMPARE(Window->Ended, 1);
        QCOMPARE(Window->Messages, QStringList{QStringLiteral("撤销已经完成，一共是2个，其中成功2个，失败0个。")});
        QVERIFY(!Batch->CanUndo());
    }

    void aRunLeftByAnEarlierSessionIsUndoneFromItsJournal()
    {
        const std::vector<std::string> photos = ListPhotos(2);
        Runner->Run();
        StartSession();

        Runner->LoadJournal();
        QVERIFY(Batch->CanUndo());
        Runner->Undo();

        QCOMPARE(Present(photos), 2);
        // No record lists the files in the new session.
        QCOMPARE(Window->Restored, 0);
        QCOMPARE(Window->Messages, QStringList{QStringLiteral("撤销已经完成，一共是2个，其中成功2个，失败0个。")});
    }
};

QTEST_MAIN(RunControllerTest)
#include "RunController_test.moc"
