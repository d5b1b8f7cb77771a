// SPDX-License-Identifier: GPL-3.0-or-later
// The file list view and its rows, the help tips and the About box.
#include "model/TFileInfoList.h"
#include "base/Version.h"
#include "ui/ContactInfo.h"
#include "ui/TAboutForm.h"
#include "ui/TFileListModel.h"
#include "ui/TFileListView.h"
#include "ui/THelpTips.h"
#include "ui/TPreviewPanel.h"

#include "JpegFixture.h"
#include "TempFolder.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <memory>

Q_DECLARE_METATYPE(TFileInfo *)

namespace {

TFileInfo *MakeRecord(const std::string &dir, const std::string &base, const std::string &ext,
                      TFileStatus status = TFileStatus::fsPending)
{
    auto *record = new TFileInfo;
    record->IsValid = true;
    record->Dir = dir;
    record->BaseName = base;
    record->Ext = ext;
    record->Status = status;
    return record;
}

// A work list with the rows registered as its observer, and a view over them; every model
// signal is checked for consistency by Qt's model tester.
struct TListFixture {
    TFileInfoList List;
    TFileListModel Rows{List};
    QAbstractItemModelTester Tester{&Rows, QAbstractItemModelTester::FailureReportingMode::QtTest};
    TFileListView View;

    TListFixture()
    {
        List.AddObserver(&Rows);
        View.SetRows(&Rows);
        View.resize(600, 400);
    }

    TFileInfo *Add(const std::string &base, const std::string &newName = {},
                   TFileStatus status = TFileStatus::fsPending)
    {
        TFileInfo *record = MakeRecord("/photos/", base, ".jpg", status);
        List.AddRecord(record);
        if (!newName.empty()) {
            record->NewBaseName = newName;
            Rows.UpdateRow(record);
        }
        return record;
    }

    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Rows.rowCount(); ++row)
            texts << (column == 1 ? Rows.OldName(row) : Rows.NewName(row));
        return texts;
    }

    // Every row is found through the index at its own place.
    bool IndexConsistent() const
    {
        for (int row = 0; row < Rows.rowCount(); ++row) {
            if (Rows.FindRow(Rows.Record(row)) != row)
                return false;
        }
        return true;
    }

    void Select(std::initializer_list<int> rows)
    {
        for (int row : rows)
            View.selectionModel()->select(Rows.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

class TViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<TFileInfo *>(); }

    void ColumnClicksSortEachColumnByItsOwnFlag();
    void PathsDifferingInAsciiCaseCompareEqual();
    void ImageColumnKeepsTheOrderAndRowsAddedLaterGoLast();
    void RemoveDeletesExactlyTheSelectedRowsAndRecords();
    void RemoveWithoutSelectionChangesNothing();
    void RemoveAllEmptiesRowsListAndDetails();
    void RemoveAllClearsPreviewExifAndStatusPanels();
    void UpdateRowWithoutRowChangesNothing();
    void ColourAndImageFollowTheStatus_data();
    void ColourAndImageFollowTheStatus();
    void RebuildPendingRowsKeepsDoneRowsAndReaddsTheRestInListOrder();
    void RenamesReachTheirRowsThroughTheIndex();
    void MousePressShowsDetailsAndKeyboardSelectionDoesNot();
    void CountsRefreshOnlyWhenARowBecomesSelected();
    void CountsFollowSelectedRowsThatLeaveWithoutASelectionSignal();
    void RowsAppendedOneByOneLookAsAfterAFullRedraw();

    void TipsCarryVersionAndContact();
    void TipDrawNeverGivesTheLastTip();
    void AboutBoxShowsVersionPhotoAndOpensMailLink();
};

void TViewsTest::ColumnClicksSortEachColumnByItsOwnFlag()
{
    TListFixture f;
    f.Add("b", "2");
    f.Add("c", "1");
    f.Add("a", "3");
    const QString b = "/photos/b.jpg", c = "/photos/c.jpg", a = "/photos/a.jpg";

    f.Rows.ColumnClick(1);
    QCOMPARE(f.Column(1), (QStringList{c, b, a}));
    QCOMPARE(f.Rows.SortColumn(), 1);
    QVERIFY(f.Rows.SortAscending(1));
    f.Rows.ColumnClick(1);
    QCOMPARE(f.Column(1), (QStringList{a, b, c}));
    QVERIFY(!f.Rows.SortAscending(1));
    // The other column has its own flag, still clear: descending.
    f.Rows.ColumnClick(2);
    QCOMPARE(f.Column(2), (QStringList{"3.jpg", "2.jpg", "1.jpg"}));
    QCOMPARE(f.Rows.SortColumn(), 2);
    QVERIFY(f.IndexConsistent());
    // The work list keeps its order.
    QCOMPARE(f.List.Item(0)->BaseName, std::string("b"));
    QCOMPARE(f.List.Item(2)->BaseName, std::string("a"));
}

void TViewsTest::PathsDifferingInAsciiCaseCompareEqual()
{
    TListFixture f;
    f.Add("ABC");
    f.Add("_x");
    f.Add("abc");
    f.Add("北京");
    f.Add("Zed");
    // Descending (first click): multi-byte characters after all ASCII, "_" after the letters;
    // the two case variants are equal and keep their order of arrival in both directions.
    f.Rows.ColumnClick(1);
    QCOMPARE(f.Column(1), (QStringList{"/photos/北京.jpg", "/photos/_x.jpg", "/photos/Zed.jpg", "/photos/ABC.jpg",
                                       "/photos/abc.jpg"}));
    f.Rows.ColumnClick(1);
    QCOMPARE(f.Column(1), (QStringList{"/photos/ABC.jpg", "/photos/abc.jpg", "/photos/Zed.jpg", "/photos/_x.jpg",
                                       "/photos/北京.jpg"}));
}

void TViewsTest::ImageColumnKeepsTheOrderAndRowsAddedLaterGoLast()
{
    TListFixture f;
    f.Add("b");
    f.Add("a");
    f.Add("c");
    f.Rows.ColumnClick(0);
    QCOMPARE(f.Column(1), (QStringList{"/photos/b.jpg", "/photos/a.jpg", "/photos/c.jpg"}));
    QVERIFY(f.Rows.SortAscending(0));
    f.Rows.ColumnClick(1);
    f.Add("0");
    QCOMPARE(f.Column(1), (QStringList{"/photos/c.jpg", "/photos/b.jpg", "/photos/a.jpg", "/photos/0.jpg"}));
    QVERIFY(f.IndexConsistent());
}

void TViewsTest::RemoveDeletesExactlyTheSelectedRowsAndRecords()
{
    TListFixture f;
    for (const char *name : {"1", "2", "3", "4", "5"})
        f.Add(name);
    f.Select({1, 3});
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);

    f.View.acRemoveExecute();

    QCOMPARE(f.Column(1), (QStringList{"/photos/1.jpg", "/photos/3.jpg", "/photos/5.jpg"}));
    QCOMPARE(f.List.Count(), 3);
    QCOMPARE(f.List.Item(1)->BaseName, std::string("3"));
    QVERIFY(f.IndexConsistent());
    QCOMPARE(f.View.SelectedRows(), std::vector<int>{0});
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), f.List.Item(0));
    QVERIFY(f.View.updatesEnabled());
}

void TViewsTest::RemoveWithoutSelectionChangesNothing()
{
    TListFixture f;
    f.Add("1");
    f.Add("2");
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);
    f.View.acRemoveExecute();
    QCOMPARE(f.Rows.rowCount(), 2);
    QCOMPARE(f.List.Count(), 2);
    QCOMPARE(details.count(), 0);
}

void TViewsTest::RemoveAllEmptiesRowsListAndDetails()
{
    TListFixture f;
    f.Add("1");
    f.Add("2");
    f.Select({0});
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);
    f.View.acRemoveAllExecute();
    QCOMPARE(f.Rows.rowCount(), 0);
    QCOMPARE(f.List.Count(), 0);
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), nullptr);
}

void TViewsTest::RemoveAllClearsPreviewExifAndStatusPanels()
{
    // Wired as the window wires them: the view asks the panel for details, the panel writes
    // the status bar.
    TListFixture f;
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    QStringList status{"old path", "old counts"};
    QObject::connect(&f.View, &TFileListView::DetailsRequested, &panel, &TPreviewPanel::ShowItemDetails);
    QObject::connect(&panel, &TPreviewPanel::StatusText, [&](int index, const QString &text) { status[index] = text; });
    TempFolder folder;
    folder.Write("1.jpg", EncodeGradientJpeg(100, 50));
    TFileInfo *record = MakeRecord(folder.Dir(), "1", ".jpg");
    f.List.AddRecord(record);
    f.View.SelectFirstRow();
    QCOMPARE(status[0], QString::fromStdString(record->FullPath()));
    QCOMPARE(panel.lvExif->rowCount(), 3);

    f.View.acRemoveAllExecute();

    QCOMPARE(status, (QStringList{QString(), QString()}));
    QCOMPARE(panel.lvExif->rowCount(), 0);
    QCOMPARE(panel.ShownState(), -1);
    QVERIFY(panel.Image1->pixmap().isNull());
}

void TViewsTest::UpdateRowWithoutRowChangesNothing()
{
    TListFixture f;
    f.Add("1");
    std::unique_ptr<TFileInfo> stray(MakeRecord("/else/", "x", ".jpg"));
    QSignalSpy changed(&f.Rows, &QAbstractItemModel::dataChanged);
    QCOMPARE(f.Rows.UpdateRow(stray.get()), -1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.Column(1), QStringList{"/photos/1.jpg"});
}

void TViewsTest::ColourAndImageFollowTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("image");
    QTest::newRow("pending: black, no image") << int(TFileStatus::fsPending) << QColor(Qt::black) << -1;
    QTest::newRow("done: grey, green tick") << int(TFileStatus::fsDone) << QColor(128, 128, 128) << 8;
    QTest::newRow("failed: red, red cross") << int(TFileStatus::fsFailed) << QColor(Qt::red) << 0;
}

void TViewsTest::ColourAndImageFollowTheStatus()
{
    QFETCH(int, status);
    QFETCH(QColor, colour);
    QFETCH(int, image);
    TListFixture f;
    QList<QIcon> images;
    for (int i = 0; i < 11; ++i) {
        QPixmap picture(16, 16);
        picture.fill(QColor::fromHsv(i * 30, 255, 255));
        images << QIcon(picture);
    }
    f.Rows.SetImageList(images);
    TFileInfo *record = f.Add("1");
    // The run changes the status without touching the row; the next drawing shows it.
    record->Status = static_cast<TFileStatus>(status);
    const QModelIndex cell = f.Rows.index(0, 0);
    QCOMPARE(f.Rows.data(cell, Qt::ForegroundRole).value<QColor>(), colour);
    QCOMPARE(f.Rows.data(cell, TFileListModel::ImageIndexRole).toInt(), image);
    QCOMPARE(f.Rows.data(cell, Qt::DecorationRole).isValid(), image >= 0);
}

void TViewsTest::RebuildPendingRowsKeepsDoneRowsAndReaddsTheRestInListOrder()
{
    TListFixture f;
    f.Add("p1");
    f.Add("d1", {}, TFileStatus::fsDone);
    f.Add("f1", {}, TFileStatus::fsFailed);
    f.Add("p2");
    f.Add("d2", {}, TFileStatus::fsDone);
    f.Rows.ColumnClick(1); // descending: p2 p1 f1 d2 d1
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);

    f.View.RebuildPendingRows();

    QCOMPARE(f.Column(1), (QStringList{"/photos/d2.jpg", "/photos/d1.jpg", "/photos/p1.jpg", "/photos/f1.jpg",
                                       "/photos/p2.jpg"}));
    QVERIFY(f.IndexConsistent());
    QCOMPARE(details.count(), 1);
    QCOMPARE(f.List.Count(), 5);
}

void TViewsTest::RenamesReachTheirRowsThroughTheIndex()
{
    TListFixture f;
    f.List.SetDatePattern(""); // every name is the prefix plus the counter
    f.List.SetPrefix("trip");
    for (const char *name : {"c", "a", "b"})
        f.Add(name);
    f.Rows.ColumnClick(1);
    f.List.RebuildNames();
    // Rows are in sorted order c, b, a; the list's order c, a, b gave the counters.
    QCOMPARE(f.Column(2), (QStringList{"trip.jpg", "trip(0003).jpg", "trip(0002).jpg"}));
}

void TViewsTest::MousePressShowsDetailsAndKeyboardSelectionDoesNot()
{
    TListFixture f;
    f.Add("1");
    f.Add("2");
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);

    const QPoint second = f.View.visualRect(f.Rows.index(1, 1)).center();
    QTest::mouseClick(f.View.viewport(), Qt::RightButton, {}, second);
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), f.List.Item(1));

    QTest::keyClick(&f.View, Qt::Key_Up);
    QCOMPARE(details.count(), 1);
    // A press on empty space does nothing.
    QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {}, QPoint(10, f.View.viewport()->height() - 5));
    QCOMPARE(details.count(), 1);
}

void TViewsTest::CountsRefreshOnlyWhenARowBecomesSelected()
{
    TListFixture f;
    QSignalSpy counts(&f.View, &TFileListView::CountsChanged);
    f.Add("1");
    f.Add("2");
    QCOMPARE(counts.count(), 2);
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：2个，选定：0个"));
    f.Select({0, 1});
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：2个，选定：2个"));
    const int before = counts.count();
    f.View.selectionModel()->select(f.Rows.index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QCOMPARE(counts.count(), before);
}

void TViewsTest::CountsFollowSelectedRowsThatLeaveWithoutASelectionSignal()
{
    TListFixture f;
    QSignalSpy counts(&f.View, &TFileListView::CountsChanged);
    for (const char *name : {"1", "2", "3"})
        f.Add(name);
    f.Select({0, 1});
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：3个，选定：2个"));
    f.Rows.RemoveRowsAndRecords({1});
    f.Add("4");
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：3个，选定：1个"));
    f.Rows.RemoveAll();
    f.Add("5");
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：1个，选定：0个"));
}

// What the window shows after rows arrive one at a time, some of them below the visible
// part and the last one together with a sort, equals a redraw of the whole view.
void TViewsTest::RowsAppendedOneByOneLookAsAfterAFullRedraw()
{
    TListFixture f;
    f.View.resize(300, 200);
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    // A layout posts the paint it asks for: a few passes of the event loop let both happen.
    const auto settle = [] {
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
    };
    const auto onScreen = [&f, &settle] {
        settle();
        return f.View.screen()->grabWindow(f.View.winId()).toImage();
    };
    const auto fullRedraw = [&f] { f.View.viewport()->update(); };

    // First rows that all fit, then rows that bring a scroll bar and go below the bottom.
    for (const int count : {4, 26}) {
        for (int i = 0; i < count; ++i) {
            f.Add(std::to_string(100 + f.Rows.rowCount() * 7 % 30));
            QCoreApplication::processEvents();
        }
        const QImage appended = onScreen();
        fullRedraw();
        QCOMPARE(appended, onScreen());
    }

    f.Add("099");
    f.Rows.ColumnClick(1); // descending: every row on screen moves
    const QImage sorted = onScreen();
    fullRedraw();
    QCOMPARE(sorted, onScreen());
}

void TViewsTest::TipsCarryVersionAndContact()
{
    THelpTips tips;
    tips.LoadHelpTips();
    QCOMPARE(tips.Count(), 11);
    QVERIFY(tips.Tip(0).endsWith(QStringLiteral("版本号") + QString::fromStdString(VersionText()) + QStringLiteral("。")));
    QVERIFY(tips.Tip(1).contains(QString::fromUtf8(MakerEmail)));
    QVERIFY(tips.Tip(1).contains(QString::fromUtf8(MakerMessenger)));
}

void TViewsTest::TipDrawNeverGivesTheLastTip()
{
    THelpTips tips;
    tips.LoadHelpTips();
    int low = -1, high = -1;
    tips.SetRandomSource([&](int l, int h) {
        low = l;
        high = h;
        return h;
    });
    QCOMPARE(tips.DrawIndex(), 9);
    QCOMPARE(low, 0);
    QCOMPARE(high, 9);

    // The real source: every draw within 0..9, and over many draws the top one is reached.
    THelpTips real;
    real.LoadHelpTips();
    bool sawNine = false;
    for (int i = 0; i < 2000; ++i) {
        const int index = real.DrawIndex();
        QVERIFY(index >= 0 && index <= 9);
        sawNine = sawNine || index == 9;
    }
    QVERIFY(sawNine);
}

class TMailCatcher : public QObject {
    Q_OBJECT

public slots:
    void Open(const QUrl &url) { Opened << url; }

public:
    QList<QUrl> Opened;
};

void TViewsTest::AboutBoxShowsVersionPhotoAndOpensMailLink()
{
    TAboutForm about;
    THelpTips tips;
    tips.LoadHelpTips();
    QCOMPARE(about.lbVersion->text(), QString::fromStdString(VersionText()));
    QVERIFY(tips.Tip(0).contains(about.lbVersion->text() + QStringLiteral("。")));
    QCOMPARE(about.size(), QSize(360, 257));
    QCOMPARE(about.Image1->pixmap().size(), QSize(160, 214));
    QCOMPARE(about.lbMailTo->text(), QString::fromUtf8(MakerEmail));
    QVERIFY(about.Memo1->toPlainText().contains(QStringLiteral("Email:") + about.lbMailTo->text()));

    TMailCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
    QTest::mouseClick(about.lbMailTo, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.Opened, QList<QUrl>{QUrl(QStringLiteral("mailto:") + QString::fromUtf8(MakerEmail))});
}

QTEST_MAIN(TViewsTest)
#include "Views_test.moc"
