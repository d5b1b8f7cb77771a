// SPDX-License-Identifier: GPL-3.0-or-later
// The views as the window wires them: rows that follow the work list, the counts and details
// in the status bar, the error box of a failed preview, the remove commands, the tip strip, the
// About box, and a close that never leaves a row on a released record.
#include "JpegBuilder.h"
#include "ListChangeSpy.h"
#include "WindowTestKit.h"
#include "base/Version.h"
#include "ui/TAboutForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

class MainViewsTest : public QObject, private WindowTestKit {
    Q_OBJECT

private:
    std::string Photo(const std::string &name)
    {
        return Folder->Write(name,
                             JpegBuilder().DateTimeOriginal("2008:09:11 14:05:09").Iso(100).Picture(64, 48).Bytes());
    }

private slots:
    void init() { Open(); }
    void cleanup() { Close(); }

    void listedFilesGetRowsCountsAndDetailsOnAPress()
    {
        const std::string a = Photo("a.jpg");
        const std::string b = Photo("b.jpg");
        AddFiles({a, b});

        QCOMPARE(Form->lv->model()->rowCount(), 2);
        QCOMPARE(Form->lv->Rows()->OldName(1), QString::fromStdString(b));
        // Numbered as it is listed: the row shows the name the run will use.
        QCOMPARE(Form->lv->Rows()->NewName(1), QStringLiteral("20080911.140509(0002).jpg"));
        QCOMPARE(Form->StatusText(1), QStringLiteral("文件总数：2个，选定：0个"));

        // A rename of the names reaches the rows through the window.
        Form->FileList->SetPrefix("P");
        Form->FileList->RebuildNames();
        QCOMPARE(Form->lv->Rows()->NewName(1), QStringLiteral("P20080911.140509(0002).jpg"));

        PressOnRow(1);
        QCOMPARE(Form->StatusText(0), QString::fromStdString(b));
        // The counts are drawn at most once a frame: the press may come within the frame of
        // the listing's counts, and its count is then shown when that frame ends.
        QTRY_COMPARE(Form->StatusText(1), QStringLiteral("文件总数：2个，选定：1个"));
        QTRY_COMPARE(Form->Panel1->Picture.Width(), 64);
        // Nine EXIF rows, the file date, where the name's date comes from, height and width.
        QCOMPARE(Form->lvExif->rowCount(), 13);
        QCOMPARE(Form->lvExif->item(1, 2)->text(), QStringLiteral("100"));
        QVERIFY(Messages.isEmpty());
    }

    void keysMovingTheCurrentRowShowItsDetails()
    {
        const std::string a = Photo("a.jpg");
        const std::string b =
            Folder->Write("b.jpg", JpegBuilder().DateTimeOriginal("2008:09:11 14:05:10").Picture(40, 30).Bytes());
        AddFiles({a, b});
        PressOnRow(0);
        QCOMPARE(Form->StatusText(0), QString::fromStdString(a));
        Form->lv->setFocus();

        QTest::keyClick(Form->lv, Qt::Key_Down);

        QTRY_COMPARE(Form->StatusText(0), QString::fromStdString(b));
        QTRY_COMPARE(Form->Panel1->Picture.Width(), 40);
        const QList<QTableWidgetItem *> names = Form->lvExif->findItems(QStringLiteral("原始日期"), Qt::MatchExactly);
        QCOMPARE(names.size(), 1);
        QCOMPARE(Form->lvExif->item(names[0]->row(), 2)->text(), QStringLiteral("2008/9/11 14:05:10"));
        QVERIFY(Messages.isEmpty());
    }

    void previewThatCannotLoadSaysWhyInThePanelWithoutABox()
    {
        const std::string good = Photo("good.jpg");
        // Listed by the worker (the list takes ".jpe"), but the preview has no decoder for it.
        const std::string odd = Photo("odd.jpe");
        AddFiles({good, odd});
        PressOnRow(0);
        QVERIFY(Messages.isEmpty());

        // Any button shows the details.
        PressOnRow(1, Qt::RightButton);
        QVERIFY(Messages.isEmpty());
        QTRY_VERIFY(Form->Panel1->lbNoPreview->text().contains(QStringLiteral(".jpe")));
        QCOMPARE(Form->StatusText(0), QString::fromStdString(odd));
        QCOMPARE(Form->Panel1->Picture.Width(), 0);
        QCOMPARE(Form->Panel1->ShownState(), -1);
    }

    void removeCommandsRemoveRowsAndRecordsThroughTheWindow()
    {
        std::vector<std::string> paths;
        for (const char *name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
            paths.push_back(Photo(name));
        AddFiles(paths);
        for (int row : {1, 3})
            Form->lv->selectionModel()->select(Form->lv->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Form->ActionList1Update();
        Form->acRemove->trigger();
        QCOMPARE(Form->FileList->Count(), 3);
        QCOMPARE(Form->lv->Rows()->OldName(1), QString::fromStdString(paths[2]));
        // The row that took the first removed one's place is selected and shown.
        QCOMPARE(Form->StatusText(0), QString::fromStdString(paths[2]));
        // The removed paths can be listed again.
        QVERIFY(!Form->FilePathIndex->Contains(paths[1]));

        Form->ActionList1Update();
        Form->acRemoveAll->trigger();
        QCOMPARE(Form->FileList->Count(), 0);
        QCOMPARE(Form->lv->model()->rowCount(), 0);
        QCOMPARE(Form->StatusText(0), QString());
        QCOMPARE(Form->StatusText(1), QString());
        QCOMPARE(Form->lvExif->rowCount(), 0);
        QCOMPARE(Form->Panel1->ShownState(), -1);
        QVERIFY(Messages.isEmpty());
    }

    void tipStripStartsWithTipZeroAndTheTimerNeverDrawsTheLast()
    {
        QCOMPARE(Form->mmHelp->toPlainText(), Form->HelpTips->Tip(0));
        QVERIFY(Form->mmHelp->toPlainText().endsWith(QString::fromStdString(VersionNumber()) + QStringLiteral("。")));
        QCOMPARE(Form->tmInfo->interval(), 10000);
        QVERIFY(Form->tmInfo->isActive());

        // The highest number the source may give is the second-last tip.
        int asked = -1;
        Form->HelpTips->SetRandomSource([&asked](int low, int high) {
            asked = high;
            return low == 0 ? high : -1;
        });
        Form->tmInfoTimer();
        QCOMPARE(asked, Form->HelpTips->Count() - 2);
        QCOMPARE(Form->mmHelp->toPlainText(), Form->HelpTips->Tip(9));
    }

    void aboutCommandShowsTheBoxWithThePanelsVersion()
    {
        QString version;
        bool modal = false;
        // The box runs its own loop: read it and close it from inside that loop.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
            if (!box)
                return;
            version = box->lbVersion->text();
            modal = box->isModal() && box->parent() == Form.get();
            box->accept();
        });
        Form->acAbout->trigger();
        QCOMPARE(version, Form->StatusText(2));
        QVERIFY(modal);
    }

    void closingDetachesTheRowsBeforeTheRecordsGo()
    {
        AddFiles({Photo("a.jpg"), Photo("b.jpg")});
        TFileListView *view = Form->lv;
        int rowsLeftAtRelease = -1;
        ListChangeSpy spy(TListChange::lcRemoved, [&] {
            if (rowsLeftAtRelease < 0)
                rowsLeftAtRelease = view->model() ? view->model()->rowCount() : 0;
        });
        const TObserverRegistration told = Form->FileList->AddObserver(&spy);
        Form.reset();
        QCOMPARE(rowsLeftAtRelease, 0);
    }
};

QTEST_MAIN(MainViewsTest)
#include "MainViews_test.moc"
