// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keyboard is in the window after what a keyboard user does: a folder added through
// the tool bar's button, a run with its summary box, a row deleted in the middle of a long
// list. The keyboard stays on the control the user was on, never on "关闭" or "包括视频" (whose
// Space would quit or untick the videos), and Delete leaves the list where it was.
#include "WindowTestKit.h"

#include "ui/TFileListModel.h"
#include "ui/TSelectOptionForm.h"

#include <QAction>
#include <QComboBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <string>
#include <vector>

class WindowFocusTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    void ShowActive()
    {
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    }

    QWidget *ButtonOf(QAction *action) const { return Form->ToolBar1->widgetForAction(action); }

private slots:
    void init() { Open(); }

    void cleanup()
    {
        TMainForm::FolderPresenter = nullptr;
        TMainForm::SubdirsPresenter = nullptr;
        Close();
    }

    void aFolderAddedFromItsButtonLeavesTheKeyboardThere()
    {
        DatedPhoto("a.jpg", 1);
        ShowActive();
        QWidget *button = ButtonOf(Form->acJoinDir);
        button->setFocus(Qt::TabFocusReason);
        QWidget *duringScan = nullptr;
        TMainForm::FolderPresenter = [this](const QString &, QString &folder) {
            folder = QString::fromStdString(Folder->Path().string());
            return true;
        };
        TMainForm::SubdirsPresenter = [&duringScan](bool &includeSubdirs) {
            includeSubdirs = false;
            // The lock begins right after this answer.
            QTimer::singleShot(0, [&duringScan] { duringScan = QApplication::focusWidget(); });
            return int(TSelectOptionForm::mrOk);
        };

        QTest::keyClick(button, Qt::Key_Space);

        QVERIFY(duringScan != ButtonOf(Form->acExit));
        QTRY_COMPARE_WITH_TIMEOUT(Form->FileList->Count(), 1, 20000);
        // The window's own focus, which the status window of the analysis may hold for a moment.
        QTRY_COMPARE_WITH_TIMEOUT(Form->focusWidget(), button, 5000);
    }

    void aRunLeavesTheKeyboardOnTheOptionItCameFrom()
    {
        AddFiles({DatedPhoto("a.jpg", 1), DatedPhoto("b.jpg", 2)});
        Form->ActionList1Update();
        ShowActive();
        Form->cbExpress->setFocus(Qt::TabFocusReason);

        QTest::keySequence(Form.get(), QKeySequence(Qt::CTRL | Qt::Key_Return));

        // The summary (the rows' photos have no picture for the preview, which is said too).
        QVERIFY(!Messages.isEmpty());
        QVERIFY2(Messages.last().Text.startsWith(QStringLiteral("操作已经完成")), qPrintable(Messages.last().Text));
        // The window's own focus: the progress window may hold the keyboard until it has gone.
        QCOMPARE(Form->focusWidget(), Form->cbExpress);
    }

    void deleteSelectsTheNextRowWhereTheListIs()
    {
        std::vector<std::string> photos;
        for (int i = 0; i < 60; ++i)
            photos.push_back(DatedPhoto("IMG_" + std::to_string(100 + i) + ".jpg", i % 60));
        AddFiles(photos);
        Form->ActionList1Update();
        ShowActive();
        Form->lv->setFocus();
        Form->lv->scrollTo(Form->lv->model()->index(40, 1), QAbstractItemView::PositionAtCenter);
        Form->lv->selectRow(40);
        // What the idle time does before a key can be pressed.
        Form->ActionList1Update();
        const int scrolled = Form->lv->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        TFileInfo *next = Form->lv->Rows()->Record(41);

        QTest::keyClick(Form->lv, Qt::Key_Delete);

        QCOMPARE(Form->FileList->Count(), 59);
        QCOMPARE(Form->lv->SelectedRows(), std::vector<int>{40});
        QCOMPARE(Form->lv->Rows()->Record(40), next);
        QCOMPARE(Form->lv->verticalScrollBar()->value(), scrolled);
        QVERIFY(Form->lv->hasFocus());
    }
};

QTEST_MAIN(WindowFocusTest)
#include "WindowFocus_test.moc"
