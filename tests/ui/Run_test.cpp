// SPDX-License-Identifier: GPL-3.0-or-later
// The run as the window drives it, on real files: from a listed photo to its done row, a
// failed row, the summary box and status panel 0, cancel from the progress dialog, the
// remove commands kept off while the run walks the list, and a long list's plan made in parts.
#include "WindowTestKit.h"

#include "ui/TSelectOptionForm.h"

#include <QColor>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>

class RunTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    // Status panel 0 as each message box was shown, one entry a box.
    QStringList Panel0WhileShown;

    // Ten photos shot a second apart, listed in order.
    std::vector<std::string> AddTenPhotos()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 10; ++i)
            paths.push_back(DatedPhoto("IMG_" + std::to_string(i) + ".jpg", i));
        AddFiles(paths);
        // What the idle time does before a command can be picked.
        Form->ActionList1Update();
        return paths;
    }

    QVariant RowData(int row, int column, int role) const { return Form->lv->model()->index(row, column).data(role); }

    // Calls back whenever a row is refreshed, which the run does right after a file moved.
    void OnRowRefreshed(const std::function<void()> &call)
    {
        connect(Form->lv->model(), &QAbstractItemModel::dataChanged, this, call);
    }

private slots:
    void init()
    {
        Open();
        Panel0WhileShown.clear();
        OnMessage = [this] { Panel0WhileShown.append(Form->StatusText(0)); };
    }

    void cleanup() { Close(); }

    // Two photos of one second listed against their name order: numbered in list order as they
    // come, then, once the adding ends, as the run numbers them (by time, then name).
    void listShowsTheRunsCountersOnceTheAddingEnds()
    {
        AddFiles({DatedPhoto("IMG_2.jpg", 9), DatedPhoto("IMG_1.jpg", 9)});
        QTRY_COMPARE(RowData(0, 2, Qt::DisplayRole).toString(), QStringLiteral("20080911.140509(0002).jpg"));
        QCOMPARE(RowData(1, 2, Qt::DisplayRole).toString(), QStringLiteral("20080911.140509.jpg"));
    }

    void renamesInPlaceMarksRowsAndReportsTheSummary()
    {
        const std::string first = DatedPhoto("IMG_1.jpg", 9);
        const std::string second = DatedPhoto("IMG_2.jpg", 10);
        // Not listed, but it bears the second photo's new name.
        const std::string blocker = Folder->Write("20080911.140510.jpg", "someone else's file");
        AddFiles({first, second});
        Form->ActionList1Update();
        QVERIFY(Form->acRun->isEnabled());

        Form->acRun->trigger();

        const std::string renamed = Folder->Dir() + "20080911.140509.jpg";
        QVERIFY(std::filesystem::exists(renamed));
        QVERIFY(!std::filesystem::exists(first));
        QVERIFY(std::filesystem::exists(second));
        QCOMPARE(ReadWholeFile(blocker), std::string("someone else's file"));

        // The done row keeps its old name beside the new one, grey with the tick; the failed
        // one red with the cross.
        QCOMPARE(RowData(0, 1, Qt::DisplayRole).toString(), QString::fromStdString(first));
        QCOMPARE(RowData(0, 2, Qt::DisplayRole).toString(), QStringLiteral("20080911.140509.jpg"));
        const QColor done = RowData(0, 0, Qt::ForegroundRole).value<QColor>();
        QVERIFY(done != QApplication::palette().color(QPalette::Text));
        QCOMPARE(done.hsvSaturation(), 0);
        QCOMPARE(RowData(0, 0, TFileListModel::ImageIndexRole).toInt(), TFileListModel::DoneImage);
        QCOMPARE(RowData(1, 1, Qt::DisplayRole).toString(), QString::fromStdString(second));
        const QColor failed = RowData(1, 0, Qt::ForegroundRole).value<QColor>();
        QCOMPARE(failed.hsvHue(), 0);
        QCOMPARE(failed.hsvSaturation(), 255);
        QCOMPARE(RowData(1, 0, TFileListModel::ImageIndexRole).toInt(), TFileListModel::FailedImage);
        // And each status cell says so in words.
        QCOMPARE(RowData(0, 0, Qt::AccessibleTextRole).toString(), QStringLiteral("已改名"));
        QCOMPARE(RowData(1, 0, Qt::AccessibleTextRole).toString(), QStringLiteral("失败：目标文件已存在"));

        // The duplicate check follows the new path.
        QVERIFY(Form->FilePathIndex->Contains(renamed));
        QVERIFY(!Form->FilePathIndex->Contains(first));

        const QString summary = QStringLiteral("操作已经完成，一共是2个，其中成功1个，忽略0个，失败1个。");
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, summary);
        QCOMPARE(Messages[0].Icon, QMessageBox::Information);
        // Panel 0 takes the summary only after the box was closed.
        QVERIFY(Panel0WhileShown[0] != summary);
        QCOMPARE(Form->StatusText(0), summary);

        QCOMPARE(Form->Busy, 0);
        QVERIFY(Form->acJoinFile->isEnabled());
        QVERIFY(Form->ProgressForm->isHidden());

        // A second run finds the done file at its name and the failed one still blocked.
        Messages.clear();
        Form->acRun->trigger();
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, QStringLiteral("操作已经完成，一共是2个，其中成功0个，忽略1个，失败1个。"));
        QCOMPARE(RowData(0, 0, Qt::AccessibleTextRole).toString(), QStringLiteral("未处理"));
    }

    void aSecondRunOverTheRenamedFolderLeavesEveryPhotoAlone()
    {
        for (const char *name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
            DatedPhoto(name, 9);
        DatedPhoto("IMG_4.jpg", 10);
        TMainForm::FolderPresenter = [this](const QString &, QString &folder) {
            folder = QString::fromStdString(Folder->Path().string());
            return true;
        };
        TMainForm::SubdirsPresenter = [](bool &includeSubdirs) {
            includeSubdirs = false;
            return int(TSelectOptionForm::mrOk);
        };
        const auto restore = qScopeGuard([] {
            TMainForm::FolderPresenter = nullptr;
            TMainForm::SubdirsPresenter = nullptr;
        });
        // The folder in its own order, as the add-folder command lists it.
        const auto addFolder = [this] {
            Form->ActionList1Update();
            Form->acJoinDir->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(Form->FileList->Count(), 4, 20000);
            Form->ActionList1Update();
        };
        addFolder();
        Form->acRun->trigger();
        QCOMPARE(Messages.value(0).Text, QStringLiteral("操作已经完成，一共是4个，其中成功4个，忽略0个，失败0个。"));
        Form->acRemoveAll->trigger();

        addFolder();
        // Every row already shows its file's name as the new one.
        for (int row = 0; row < 4; ++row) {
            const TFileInfo *record = Form->lv->Rows()->Record(row);
            QCOMPARE(QString::fromStdString(record->BaseName + record->Ext),
                     RowData(row, 2, Qt::DisplayRole).toString());
        }
        Messages.clear();
        Form->acRun->trigger();
        QCOMPARE(Messages.value(0).Text, QStringLiteral("操作已经完成，一共是4个，其中成功0个，忽略4个，失败0个。"));
        QVERIFY(std::filesystem::exists(Folder->Dir() + "20080911.140509(0003).jpg"));
    }

    void cancelFromTheProgressDialogStopsBeforeTheNextRecord()
    {
        const std::vector<std::string> paths = AddTenPhotos();
        bool cancelQueued = false;
        OnRowRefreshed([&] {
            if (!cancelQueued && Form->FileList->Item(2)->Status == TFileStatus::fsDone) {
                cancelQueued = true;
                // A press of the cancel button, which the run sees while it handles events
                // before the fourth record.
                QTimer::singleShot(0, Form->ProgressForm->btnCancel, &QPushButton::click);
            }
        });
        Form->acRun->trigger();

        QCOMPARE(Messages.size(), 1);
        // The files the run never reached are counted, so that the counts add up to the total.
        QCOMPARE(Messages[0].Text, QStringLiteral("已取消，一共是10个，其中成功3个，忽略0个，失败0个，未处理7个。"));
        QVERIFY(Form->ProgressForm->isHidden());
        for (int i = 3; i < 10; ++i) {
            QCOMPARE(Form->FileList->Item(i)->Status, TFileStatus::fsPending);
            QVERIFY(std::filesystem::exists(paths[static_cast<std::size_t>(i)]));
        }
        QCOMPARE(Form->Busy, 0);
    }

    // More photos than the window plans in one part, all of one second, and a turn of the
    // window's events after every part and every file.
    std::vector<std::string> AddPhotosForAPlanInParts()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 300; ++i)
            paths.push_back(DatedPhoto("IMG_" + std::to_string(1000 + i) + ".jpg", 9));
        AddFiles(paths);
        Form->ActionList1Update();
        TMainForm::EventsMs = 0;
        return paths;
    }

    // The new name of the i-th of those photos: the second's name, then with a counter.
    static std::string NameInParts(int i)
    {
        return i == 0 ? "20080911.140509.jpg"
                      : "20080911.140509(" + QString::asprintf("%04d", i + 1).toStdString() + ").jpg";
    }

    void aPlanMadeInPartsNamesAsAPlanMadeAtOnce()
    {
        const auto restore = qScopeGuard([] { TMainForm::EventsMs = 5; });
        const std::vector<std::string> paths = AddPhotosForAPlanInParts();
        bool shownWhilePlanning = false;
        // Handled at the first turn between two parts, before any file moved.
        QTimer::singleShot(0, this, [&] {
            shownWhilePlanning = Form->ProgressForm->isVisible() && std::filesystem::exists(paths[0]);
        });

        Form->acRun->trigger();

        QVERIFY(shownWhilePlanning);
        QCOMPARE(Messages.value(0).Text,
                 QStringLiteral("操作已经完成，一共是300个，其中成功300个，忽略0个，失败0个。"));
        for (int i = 0; i < 300; ++i) {
            const std::string name = NameInParts(i);
            QVERIFY2(std::filesystem::exists(Folder->Dir() + name), name.c_str());
            QCOMPARE(RowData(i, 2, Qt::DisplayRole).toString(), QString::fromStdString(name));
        }
    }

    void cancelWhileThePlanIsMadeMovesNothing()
    {
        const auto restore = qScopeGuard([] { TMainForm::EventsMs = 5; });
        const std::vector<std::string> paths = AddPhotosForAPlanInParts();
        QTimer::singleShot(0, Form->ProgressForm->btnCancel, &QPushButton::click);

        Form->acRun->trigger();

        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, QStringLiteral("已取消，一共是300个，其中成功0个，忽略0个，失败0个，未处理300个。"));
        for (const std::string &path : paths)
            QVERIFY(std::filesystem::exists(path));
        QCOMPARE(Form->FileList->Item(299)->Status, TFileStatus::fsPending);
        QVERIFY(Form->ProgressForm->isHidden());
        QCOMPARE(Form->Busy, 0);

        // The list keeps names of one rebuild, and a run after the cancel renames every photo.
        Messages.clear();
        Form->acRun->trigger();
        QCOMPARE(Messages.value(0).Text,
                 QStringLiteral("操作已经完成，一共是300个，其中成功300个，忽略0个，失败0个。"));
    }

    // A photo listed during a run could take back a name the run was still to give another
    // record, which then described a file that was not there. Its hand-over now waits for
    // the end of the run.
    void aPhotoAddedDuringTheRunIsListedAfterIt()
    {
        const auto restore = qScopeGuard([] { TMainForm::EventsMs = 5; });
        AddPhotosForAPlanInParts();
        std::filesystem::create_directory(Folder->Path() / "other");
        // The name the run gives the last of the 300 photos.
        const std::string late = DatedPhoto("other/20080911.140509(0300).jpg", 9);
        bool dropped = false;
        int mostListedDuringRun = 0;
        OnRowRefreshed([&] {
            mostListedDuringRun = std::max(mostListedDuringRun, Form->FileList->Count());
            if (!dropped) {
                dropped = true;
                Form->WMDropFiles({QString::fromStdString(late)});
            }
        });

        Form->acRun->trigger();

        QCOMPARE(Messages.value(0).Text,
                 QStringLiteral("操作已经完成，一共是300个，其中成功300个，忽略0个，失败0个。"));
        QTRY_COMPARE_WITH_TIMEOUT(Form->FileList->Count(), 301, 20000);
        // Each record describes the file the run gave its name.
        for (int i = 0; i < 300; ++i)
            QCOMPARE(Form->FileList->Item(i)->FullPath(), Folder->Dir() + NameInParts(i));
        QCOMPARE(mostListedDuringRun, 300);
        QCOMPARE(Form->FileList->Item(300)->FullPath(), late);
        QCOMPARE(Form->FileList->Item(300)->NewBaseName, std::string("20080911.140509(0300)"));
    }

    void removeCommandsAndASecondRunStayOffWhileTheRunGoes()
    {
        AddTenPhotos();
        QList<bool> enabledDuringRun;
        int busyDuringRun = 0;
        bool timeShiftShownEnabled = true;
        bool aboutShownEnabled = true;
        OnRowRefreshed([&] {
            if (Form->FileList->Item(4)->Status != TFileStatus::fsDone || !enabledDuringRun.isEmpty())
                return;
            busyDuringRun = Form->Busy;
            // The tool bar shows the commands as the lock left them, before any rule runs again.
            timeShiftShownEnabled = Form->acTimeShift->isEnabled();
            // The About box is modal: opened now it would hold the run until it closed.
            aboutShownEnabled = Form->acAbout->isEnabled();
            // What opening the context menu does: the rules run, then the user picks a command.
            Form->lv->selectAll();
            emit Form->PopupMenu1->aboutToShow();
            enabledDuringRun << Form->acRemove->isEnabled() << Form->acRemoveAll->isEnabled()
                             << Form->acRun->isEnabled();
            Form->acRemoveAll->trigger();
            Form->acRemove->trigger();
        });
        Form->acRun->trigger();

        QCOMPARE(busyDuringRun, 1);
        QVERIFY(!timeShiftShownEnabled);
        QVERIFY(!aboutShownEnabled);
        QCOMPARE(enabledDuringRun, (QList<bool>{false, false, false}));
        QCOMPARE(Form->FileList->Count(), 10);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, QStringLiteral("操作已经完成，一共是10个，其中成功10个，忽略0个，失败0个。"));

        Form->ActionList1Update();
        QVERIFY(Form->acRemove->isEnabled());
        QVERIFY(Form->acRemoveAll->isEnabled());
        QVERIFY(Form->acRun->isEnabled());
        QVERIFY(Form->acAbout->isEnabled());
    }

    // Closing during a run asks whether to stop: "no" lets the run finish with the window
    // open; "yes" stops it at the next file and closes the window, its journal kept for undo.
    void closingDuringARunAsksWhetherToStop_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("go on") << false;
        QTest::newRow("stop and close") << true;
    }

    void closingDuringARunAsksWhetherToStop()
    {
        QFETCH(bool, stop);
        AddTenPhotos();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        int asked = 0;
        TMainForm::StopQuestionPresenter = [&] {
            ++asked;
            return stop;
        };
        const auto restore = qScopeGuard([] { TMainForm::StopQuestionPresenter = nullptr; });
        bool closeRefused = false;
        OnRowRefreshed([&] {
            if (asked == 0 && Form->FileList->Item(2)->Status == TFileStatus::fsDone) {
                closeRefused = !Form->close();
            }
        });

        Form->acRun->trigger();

        QCOMPARE(asked, 1);
        QVERIFY(closeRefused);
        if (!stop) {
            QCOMPARE(Messages.value(0).Text,
                     QStringLiteral("操作已经完成，一共是10个，其中成功10个，忽略0个，失败0个。"));
            QVERIFY(Form->isVisible());
            return;
        }
        // No summary box keeps the closing window open.
        QVERIFY(Messages.isEmpty());
        QCOMPARE(Form->FileList->Item(9)->Status, TFileStatus::fsPending);
        QTRY_VERIFY(!Form->isVisible());
        QVERIFY(Form->Batch->CanUndo());
    }
};

QTEST_MAIN(RunTest)
#include "Run_test.moc"
