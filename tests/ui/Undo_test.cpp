// SPDX-License-Identifier: GPL-3.0-or-later
// Undoing the last run from the window, on real files: records still listed get their names,
// folders and statuses back, removed ones are left alone while their files go back, a blocked
// step stays for another try, and a failed row says why it failed.
#include "WindowTestKit.h"

#include "ui/FailureTexts.h"

#include <QColor>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

#include <filesystem>

class UndoTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    std::string NewPath(int second) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "20080911.1405%02d.jpg", second);
        return Folder->Dir() + name;
    }

    // Picks a command as the user does: the rules run first, then the command if enabled.
    bool Pick(QAction *action)
    {
        Form->ActionList1Update();
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    int RowOf(const TFileInfo *record) const { return Form->lv->Rows()->FindRow(record); }

private slots:
    void init() { Open(); }
    void cleanup() { Close(); }

    void commandSitsAfterRunWithCtrlZAndNeedsAMovedFile()
    {
        const QList<QAction *> menu = Form->PopupMenu1->actions();
        const int run = static_cast<int>(menu.indexOf(Form->acRun));
        QCOMPARE(menu.value(run + 1), Form->acUndo);
        QCOMPARE(Form->acUndo->text(), QStringLiteral("撤销上次改名(&U)"));
        QCOMPARE(Form->acUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(!Form->ToolBar1->actions().contains(Form->acUndo));
        QVERIFY(!Pick(Form->acUndo));

        // A run that moved nothing (its one file is blocked) leaves nothing to undo.
        const std::string photo = DatedPhoto("IMG_1.jpg", 1);
        Folder->Write("20080911.140501.jpg", "taken");
        AddFiles({photo});
        QVERIFY(Pick(Form->acRun));
        QVERIFY(!Pick(Form->acUndo));

        std::filesystem::remove(NewPath(1));
        QVERIFY(Pick(Form->acRun));
        Form->ActionList1Update();
        QVERIFY(Form->acUndo->isEnabled());
        // Removing all records gives the way back up; the file keeps its new name.
        QVERIFY(Pick(Form->acRemoveAll));
        QVERIFY(!Pick(Form->acUndo));
        QVERIFY(std::filesystem::exists(NewPath(1)));
    }

    // The journal lives in the state folder: a window opened after the first was closed (or
    // killed) undoes its run on the files alone, with an empty list.
    void undoWorksAfterARestart()
    {
        const std::string first = DatedPhoto("IMG_1.jpg", 1);
        const std::string second = DatedPhoto("IMG_2.jpg", 2);
        AddFiles({first, second});
        QVERIFY(Pick(Form->acRun));
        QVERIFY(std::filesystem::exists(NewPath(1)));
        QVERIFY(std::filesystem::exists(TMainForm::JournalPath()));

        Form.reset();
        Form = std::make_unique<TMainForm>();
        QCOMPARE(Form->FileList->Count(), 0);
        Messages.clear();
        QVERIFY(Pick(Form->acUndo));

        QVERIFY(std::filesystem::exists(first));
        QVERIFY(std::filesystem::exists(second));
        QVERIFY(!std::filesystem::exists(NewPath(1)));
        QCOMPARE(Messages.value(0).Text, QStringLiteral("撤销已经完成，一共是2个，其中成功2个，失败0个。"));
        // Undone is marked in the journal: the next window has nothing to undo.
        Form.reset();
        Form = std::make_unique<TMainForm>();
        QVERIFY(!Pick(Form->acUndo));
    }

    void undoRestoresListedRecordsAndLeavesRemovedOnesAlone()
    {
        const std::string first = DatedPhoto("IMG_1.jpg", 1);
        const std::string second = DatedPhoto("IMG_2.jpg", 2);
        const std::string blocked = DatedPhoto("IMG_3.jpg", 3);
        Folder->Write("20080911.140503.jpg", "taken");
        AddFiles({first, second, blocked});
        TFileInfo *firstRecord = Form->FileList->Item(0);
        TFileInfo *blockedRecord = Form->FileList->Item(2);
        QVERIFY(Pick(Form->acRun));
        QCOMPARE(firstRecord->Status, TFileStatus::fsDone);

        // The second record leaves the list; its file still goes back.
        Form->lv->selectionModel()->select(Form->lv->model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(Pick(Form->acRemove));
        QCOMPARE(Form->FileList->Count(), 2);

        Messages.clear();
        QVERIFY(Pick(Form->acUndo));

        for (const std::string &path : {first, second, blocked})
            QVERIFY2(std::filesystem::exists(path), path.c_str());
        QVERIFY(!std::filesystem::exists(NewPath(1)));
        QVERIFY(!std::filesystem::exists(NewPath(2)));
        QCOMPARE(ReadWholeFile(Folder->Dir() + "20080911.140503.jpg"), std::string("taken"));

        QCOMPARE(firstRecord->FullPath(), first);
        QCOMPARE(firstRecord->Status, TFileStatus::fsPending);
        QCOMPARE(Form->lv->Rows()->OldName(RowOf(firstRecord)), QString::fromStdString(first));
        QVERIFY(Form->FilePathIndex->Contains(first));
        QVERIFY(!Form->FilePathIndex->Contains(NewPath(1)));
        // The run did not move the failed one, so the undo has nothing of it.
        QCOMPARE(blockedRecord->Status, TFileStatus::fsFailed);

        const QString summary = QStringLiteral("撤销已经完成，一共是2个，其中成功2个，失败0个。");
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages[0].Text, summary);
        QCOMPARE(Messages[0].Icon, QMessageBox::Information);
        QCOMPARE(Form->StatusText(0), summary);
        QCOMPARE(Form->Busy, 0);
        QVERIFY(Form->ProgressForm->isHidden());
        // Everything was taken back: a second undo has nothing to do.
        QVERIFY(!Pick(Form->acUndo));
    }

    void blockedStepFailsAloneAndStaysForAnotherTry()
    {
        const std::string first = DatedPhoto("IMG_1.jpg", 1);
        const std::string second = DatedPhoto("IMG_2.jpg", 2);
        AddFiles({first, second});
        QVERIFY(Pick(Form->acRun));
        // Someone else's file takes the first photo's old name.
        Folder->Write("IMG_1.jpg", "newcomer");

        Messages.clear();
        QVERIFY(Pick(Form->acUndo));
        QCOMPARE(Messages.value(0).Text, QStringLiteral("撤销已经完成，一共是2个，其中成功1个，失败1个。"));
        QCOMPARE(ReadWholeFile(first), std::string("newcomer"));
        QVERIFY(std::filesystem::exists(NewPath(1)));
        QVERIFY(std::filesystem::exists(second));
        QCOMPARE(Form->FileList->Item(0)->FullPath(), NewPath(1));
        QCOMPARE(Form->FileList->Item(0)->Status, TFileStatus::fsDone);
        QCOMPARE(Form->FileList->Item(1)->FullPath(), second);

        // Once the newcomer is gone, the step left over goes through.
        std::filesystem::remove(first);
        Messages.clear();
        QVERIFY(Pick(Form->acUndo));
        QCOMPARE(Messages.value(0).Text, QStringLiteral("撤销已经完成，一共是1个，其中成功1个，失败0个。"));
        QCOMPARE(Form->FileList->Item(0)->FullPath(), first);
        QVERIFY(!Pick(Form->acUndo));
    }

    // The rows of a run's files show their status again after the undo: the picture and the
    // colour of a new row for a record back to pending, the cross, the red and the reason for
    // one back to failed.
    void restoredRowsLookAsTheStatusTheyReturnedTo()
    {
        const std::string blocked = DatedPhoto("IMG_1.jpg", 1);
        const std::string blocker = Folder->Write("20080911.140501.jpg", "taken");
        AddFiles({blocked});
        QVERIFY(Pick(Form->acRun));
        TFileInfo *failed = Form->FileList->Item(0);
        QCOMPARE(failed->Status, TFileStatus::fsFailed);
        const TFailure reason = failed->Failure;
        QVERIFY(reason.Failed());
        const QColor failedColour = Form->lv->model()->index(RowOf(failed), 0).data(Qt::ForegroundRole).value<QColor>();

        const std::string fresh = DatedPhoto("IMG_2.jpg", 2);
        AddFiles({fresh});
        TFileInfo *pending = Form->FileList->Item(1);
        std::filesystem::remove(blocker);
        QVERIFY(Pick(Form->acRun));
        // Both rows drawn with the tick, as the run leaves them.
        for (const TFileInfo *record : {failed, pending}) {
            QCOMPARE(record->Status, TFileStatus::fsDone);
            const QModelIndex row = Form->lv->model()->index(RowOf(record), 0);
            QCOMPARE(row.data(TFileListModel::ImageIndexRole).toInt(), TFileListModel::DoneImage);
        }

        QVERIFY(Pick(Form->acUndo));

        QCOMPARE(failed->FullPath(), blocked);
        QCOMPARE(failed->Status, TFileStatus::fsFailed);
        QCOMPARE(failed->Failure.Reason, reason.Reason);
        const QModelIndex failedRow = Form->lv->model()->index(RowOf(failed), 0);
        QCOMPARE(failedRow.data(TFileListModel::ImageIndexRole).toInt(), TFileListModel::FailedImage);
        QCOMPARE(failedRow.data(Qt::ForegroundRole).value<QColor>(), failedColour);
        QCOMPARE(failedRow.data(Qt::ToolTipRole).toString(), QStringLiteral("失败：") + FailureText(reason));

        QCOMPARE(pending->FullPath(), fresh);
        QCOMPARE(pending->Status, TFileStatus::fsPending);
        const QModelIndex pendingRow = Form->lv->model()->index(RowOf(pending), 0);
        QCOMPARE(pendingRow.data(TFileListModel::ImageIndexRole).toInt(), -1);
        QVERIFY(pendingRow.data(Qt::DecorationRole).isNull());
        QCOMPARE(pendingRow.data(Qt::ForegroundRole).value<QColor>(), QGuiApplication::palette().color(QPalette::Text));
    }

    void failedRowSaysWhyInItsTooltipAndTheExifPanel_data()
    {
        QTest::addColumn<bool>("targetTaken");
        QTest::addColumn<QString>("reason");
        QTest::newRow("target exists") << true << QStringLiteral("目标文件已存在");
        QTest::newRow("source gone") << false << QStringLiteral("文件不存在");
    }

    void failedRowSaysWhyInItsTooltipAndTheExifPanel()
    {
        QFETCH(bool, targetTaken);
        QFETCH(QString, reason);
        const std::string photo = DatedPhoto("IMG_1.jpg", 1);
        AddFiles({photo});
        if (targetTaken)
            Folder->Write("20080911.140501.jpg", "taken");
        else
            std::filesystem::remove(photo);
        QVERIFY(Pick(Form->acRun));
        QCOMPARE(Messages.value(0).Text, QStringLiteral("操作已经完成，一共是1个，其中成功0个，忽略0个，失败1个。"));

        // The new name's tooltip gives the reason, then where the date of the name it is to get
        // comes from; the status cell says the outcome with the reason.
        const QModelIndex row = Form->lv->model()->index(0, 2);
        QCOMPARE(row.data(Qt::ToolTipRole).toString(),
                 reason + QStringLiteral("\n日期来源：EXIF 拍摄时间 2008/9/11 14:05:01"));
        QCOMPARE(row.siblingAtColumn(0).data(Qt::ToolTipRole).toString(), QStringLiteral("失败：") + reason);

        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QTest::mouseClick(Form->lv->viewport(), Qt::LeftButton, {}, Form->lv->visualRect(row).center());
        const int last = Form->lvExif->rowCount() - 1;
        QVERIFY(last >= 0);
        QCOMPARE(Form->lvExif->item(last, 1)->text(), QStringLiteral("失败原因"));
        QCOMPARE(Form->lvExif->item(last, 2)->text(), reason);
    }
};

QTEST_MAIN(UndoTest)
#include "Undo_test.moc"
