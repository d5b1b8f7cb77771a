// SPDX-License-Identifier: GPL-3.0-or-later
// The file list view and its rows, the help tips, the About box, and the colours and focus
// frame that keep them readable in light and dark themes.
#include "model/TFileInfoList.h"
#include "base/PhotoExtensions.h"
#include "base/Version.h"
#include "ui/ContactInfo.h"
#include "ui/ReadableColours.h"
#include "ui/TAboutForm.h"
#include "ui/TFileListModel.h"
#include "ui/TFileListView.h"
#include "ui/TFocusStyle.h"
#include "ui/TPathItemDelegate.h"
#include "ui/THelpTips.h"
#include "ui/TPreviewPanel.h"

#include "JpegFixture.h"
#include "TempFolder.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableWidget>
#include <QFile>
#include <QMimeDatabase>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

// Builds work lists, views, panels and dialogs directly, acts on them as a user or the main window
// would, and checks the rows, signals, texts and pixels that result. Most list tests start from a
// fresh TListFixture: records enter its work list, reach the model through the observer
// registration, and are then sorted, selected or removed through the model and view. Signal spies
// count what the view asks of the rest of the window. Tests of colour set a known palette before
// they create a model or widget. The types declared here travel through QVariant, as signal
// arguments or as columns of test data.
Q_DECLARE_METATYPE(TFileInfo *)
Q_DECLARE_METATYPE(TFailure)
Q_DECLARE_METATYPE(TStepOutcome)

namespace {

// The two kinds of palette a user may run the window with: Fusion's light one, and a dark one
// with the base of GNOME's Adwaita dark theme.
QPalette ThemePalette(const QString &theme)
{
    QPalette colours = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    if (theme == QLatin1String("dark")) {
        // Roles not set here keep Fusion's values, so a test that reads another role under the
        // dark theme gets the standard colour.
        colours.setColor(QPalette::Window, QColor(53, 53, 53));
        colours.setColor(QPalette::WindowText, QColor(238, 238, 236));
        colours.setColor(QPalette::Base, QColor(45, 45, 45));
        colours.setColor(QPalette::Text, QColor(238, 238, 236));
        colours.setColor(QPalette::Light, QColor(80, 80, 80));
        colours.setColor(QPalette::Link, QColor(53, 132, 228));
        colours.setColor(QPalette::Highlight, QColor(21, 83, 158));
        colours.setColor(QPalette::HighlightedText, Qt::white);
    }
    return colours;
}

// Sets a palette on the whole application for one test and puts the former one back after.
class TPaletteScope {
public:
    // The former palette is saved in the initialiser list, before the body replaces it.
    explicit TPaletteScope(const QPalette &colours) : Former(QApplication::palette())
    {
        QApplication::setPalette(colours);
    }
    // Runs also when a failed check returns early from a test, so the next row or test does not
    // inherit this palette.
    ~TPaletteScope() { QApplication::setPalette(Former); }

private:
    // Declare a scope before the widgets of a test: it is then destroyed after them, and they live
    // under a single palette.
    QPalette Former;
};

// The extension carries its dot. The new name stays empty, and the caller owns the record until it
// hands it to a list.
std::unique_ptr<TFileInfo> MakeRecord(const std::string &dir, const std::string &base, const std::string &ext,
                                      TFileStatus status = TFileStatus::fsPending)
{
    auto record = std::make_unique<TFileInfo>();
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
    // The order of the members matters. Rows refers to List and Tester watches Rows, so each is
    // built after what it needs; at the end RowsTold is destroyed first, while the list and the
    // rows still exist.
    TFileInfoList List;
    TFileListModel Rows{List};
    // In this mode an inconsistency found by the tester is reported as a failure of the running
    // test.
    QAbstractItemModelTester Tester{&Rows, QAbstractItemModelTester::FailureReportingMode::QtTest};
    TFileListView View;
    // Kept as a member so that the registration lasts as long as the fixture; through it AddRecord
    // on the list leads to a row in the model.
    TObserverRegistration RowsTold = List.AddObserver(&Rows);

    TListFixture()
    {
        View.SetRows(&Rows);
        View.resize(600, 400);
    }

    // The list owns the record; the returned pointer is only for looking at it or changing it. The
    // row already exists when the new name is set, so UpdateRow has to tell the model. Add("b",
    // "2") gives the old name /photos/b.jpg and the new name 2.jpg.
    TFileInfo *Add(const std::string &base, const std::string &newName = {},
                   TFileStatus status = TFileStatus::fsPending)
    {
        TFileInfo *record = List.AddRecord(MakeRecord("/photos/", base, ".jpg", status));
        if (!newName.empty()) {
            record->NewBaseName = newName;
            Rows.UpdateRow(record);
        }
        return record;
    }

    // Reads the texts in row order, so the result shows the current sort. Column 1 gives the old
    // names, any other number the new ones.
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

    // Rows are added to the selection, not put in its place, so {1, 3} leaves both selected. The
    // selection model is used directly and the current row does not move.
    void Select(std::initializer_list<int> rows)
    {
        for (int row : rows)
            View.selectionModel()->select(Rows.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

// QtTest calls the private slots; one whose name ends in _data supplies the rows for the slot with
// the same name without the ending, which then runs once for each row.
class TViewsTest : public QObject {
    Q_OBJECT

private slots:
    // Signal spies store the record pointer of DetailsRequested in a QVariant, which needs the
    // type registered before the first spy is made.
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
    void RowsOfRecordsPlacedBesideAnotherFollowItsRow();
    void RowsOfASeriesAreShownInOneInsertion();
    void MousePressShowsDetailsAtOnce();
    void KeysMovingTheCurrentRowShowItsDetails_data();
    void KeysMovingTheCurrentRowShowItsDetails();
    void HeldKeyShowsOnlyTheRowItStopsOn();
    void StatusCellSaysTheOutcome_data();
    void StatusCellSaysTheOutcome();
    void ContrastRatioMatchesKnownPairs_data();
    void ContrastRatioMatchesKnownPairs();
    void StatusColoursStayReadable_data();
    void StatusColoursStayReadable();
    void LongPathKeepsItsFileNameInView_data();
    void LongPathKeepsItsFileNameInView();
    void NameColumnsStartHalvedAndKeepTheUsersSplit();
    void HeaderClickShowsTheSortIndicator();
    void FocusFrameStandsOut_data();
    void FocusFrameStandsOut();
    void CountsRefreshOnlyWhenARowBecomesSelected();
    void CountsFollowSelectedRowsThatLeaveWithoutASelectionSignal();
    void RowsAppendedOneByOneLookAsAfterAFullRedraw();

    void TipsCarryVersionAndContact();
    void TipDrawNeverGivesTheLastTip();
    void AboutBoxShowsVersionPhotoAndOpensMailLink();
    void DesktopEntryOffersEveryKindOfFileTaken();
    void TipsAndAboutSayPhotosAndVideosInChinese();
    void AboutBoxTextsStayReadable_data();
    void AboutBoxTextsStayReadable();
};

// The records are added as b, c, a with the new names 2, 1, 3, so neither column starts in sorted
// order and each sort gives a different sequence.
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
    // The flag tells the direction of the next click, not of the order now shown: after the first,
    // descending click it is set, and after the second, ascending one it is clear again.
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
    // In ASCII "_" (0x5F) lies between "Z" (0x5A) and "a" (0x61). Its place beyond Zed and abc
    // alike shows that letters are compared as capitals.
    QCOMPARE(f.Column(1), (QStringList{"/photos/北京.jpg", "/photos/_x.jpg", "/photos/Zed.jpg", "/photos/ABC.jpg",
                                       "/photos/abc.jpg"}));
    // Reversing the direction must not reverse equal rows: ABC still comes before abc. Turning the
    // finished list around would swap them.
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
    // Column 0 holds only the status picture, so a click there has nothing to sort by. Its flag is
    // flipped all the same, as the check below the order shows.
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
    // These are row numbers, not names: rows 1 and 3 hold the records "2" and "4".
    f.Select({1, 3});
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);

    f.View.acRemoveExecute();

    QCOMPARE(f.Column(1), (QStringList{"/photos/1.jpg", "/photos/3.jpg", "/photos/5.jpg"}));
    QCOMPARE(f.List.Count(), 3);
    QCOMPARE(f.List.Item(1)->BaseName, std::string("3"));
    QVERIFY(f.IndexConsistent());
    // The row after the first removed one takes its place, and the selection.
    QCOMPARE(f.View.SelectedRows(), std::vector<int>{1});
    // One request for the whole removal, not one for each row that went.
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), f.List.Item(1));
    // A view left with its updates switched off would no longer paint, so they must be on again
    // after a removal.
    QVERIFY(f.View.updatesEnabled());
}

void TViewsTest::RemoveWithoutSelectionChangesNothing()
{
    TListFixture f;
    f.Add("1");
    f.Add("2");
    // The spy shows that an empty selection ends the command early: no row goes, and the details
    // on display are not asked for again.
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
    // A null record is how the view tells its listeners that there is nothing left to show.
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), nullptr);
}

void TViewsTest::RemoveAllClearsPreviewExifAndStatusPanels()
{
    // Wired as the window wires them: the view asks the panel for details, the panel writes
    // the status bar.
    TListFixture f;
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    // Both texts start out filled, so the empty ones at the end can only come from the clearing.
    // Entry 0 is the path and entry 1 the counts.
    QStringList status{"old path", "old counts"};
    QObject::connect(&f.View, &TFileListView::DetailsRequested, &panel, &TPreviewPanel::ShowItemDetails);
    QObject::connect(&panel, &TPreviewPanel::StatusText, [&](int index, const QString &text) { status[index] = text; });
    TempFolder folder;
    // A real picture on disk, because the panel has to load something before its clearing can be
    // tested.
    folder.Write("1.jpg", EncodeGradientJpeg(100, 50));
    TFileInfo *record = f.List.AddRecord(MakeRecord(folder.Dir(), "1", ".jpg"));
    // The path is checked on the next line without running the event loop, so the selection, the
    // request for details and the status text must follow one another directly.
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
    // This record never enters the list, so the test keeps ownership. UpdateRow finds no row for
    // it, answers -1 and must not announce a change.
    std::unique_ptr<TFileInfo> stray(MakeRecord("/else/", "x", ".jpg"));
    QSignalSpy changed(&f.Rows, &QAbstractItemModel::dataChanged);
    QCOMPARE(f.Rows.UpdateRow(stray.get()), -1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.Column(1), QStringList{"/photos/1.jpg"});
}

void TViewsTest::ColourAndImageFollowTheStatus_data()
{
    // In Fusion's light palette: the text colour, a readable grey, a readable red.
    QTest::addColumn<int>("status");
    QTest::addColumn<QColor>("colour");
    // The place of the picture in the model's image list, with -1 for a cell without one.
    QTest::addColumn<int>("image");
    QTest::newRow("pending: text colour, no image") << int(TFileStatus::fsPending) << QColor(Qt::black) << -1;
    QTest::newRow("done: grey, green tick") << int(TFileStatus::fsDone) << QColor(118, 118, 118) << 8;
    QTest::newRow("failed: red, red cross") << int(TFileStatus::fsFailed) << QColor(236, 0, 0) << 0;
}

void TViewsTest::ColourAndImageFollowTheStatus()
{
    QFETCH(int, status);
    QFETCH(QColor, colour);
    QFETCH(int, image);
    // Set before the fixture is built, because the expected colours belong to the light palette.
    const TPaletteScope light(ThemePalette(QStringLiteral("light")));
    TListFixture f;
    QList<QIcon> images;
    // Eleven pictures are needed for index 8 to exist; each has its own hue.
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
    // The decoration must be missing for -1, not an empty icon, so its validity is tied to the
    // image index.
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

    // The done rows stay in their sorted order, d2 before d1. The other three are taken out and
    // appended in the order of the work list: p1, f1, p2. A failed record counts as one still to
    // do.
    QCOMPARE(f.Column(1),
             (QStringList{"/photos/d2.jpg", "/photos/d1.jpg", "/photos/p1.jpg", "/photos/f1.jpg", "/photos/p2.jpg"}));
    QVERIFY(f.IndexConsistent());
    // Rebuilding removes and adds several rows, yet listeners get a single request for details.
    QCOMPARE(details.count(), 1);
    QCOMPARE(f.List.Count(), 5);
}

void TViewsTest::RenamesReachTheirRowsThroughTheIndex()
{
    TListFixture f;
    // With no pattern and no dates every record wants the same name, so the counter alone tells
    // them apart and shows which record got which.
    f.List.SetDatePattern(""); // every name is the prefix plus the counter
    f.List.SetPrefix("trip");
    for (const char *name : {"c", "a", "b"})
        f.Add(name);
    // Sorting first makes rows and list differ: the list holds c, a, b and the rows show c, b, a.
    // A change applied by list position would put the names of a and b in each other's rows.
    f.Rows.ColumnClick(1);
    f.List.RebuildNames();
    // Rows are in sorted order c, b, a; the names a, b, c (none has a date) gave the counters.
    QCOMPARE(f.Column(2), (QStringList{"trip(0003).jpg", "trip(0002).jpg", "trip.jpg"}));
}

// A hand-over of many photos shows its rows in one insertion at its end; a record leaving the
// list meanwhile (a photo taking its group's row) first shows the rows gathered so far, so the
// views never see a row change before they know of it.
// A record the list places beside another (a file of a photo's stem listed on its own) gets
// its row right after that one's, in a series too.
void TViewsTest::RowsOfRecordsPlacedBesideAnotherFollowItsRow()
{
    TListFixture f;
    TFileInfo *a = f.Add("a");
    f.Add("b");
    // The second argument names the record beside which the new one is placed; its row follows
    // a.jpg and not b.jpg, the last one.
    f.List.AddRecord(MakeRecord("/photos/", "a", ".cr2", TFileStatus::fsPending), a);
    QCOMPARE(f.Column(1), (QStringList{"/photos/a.jpg", "/photos/a.cr2", "/photos/b.jpg"}));

    // Four records are announced and three arrive, so the series must end properly with fewer than
    // its number.
    f.List.BeginAdding(4);
    f.Add("c");
    f.List.AddRecord(MakeRecord("/photos/", "a", ".mov", TFileStatus::fsPending), a);
    f.Add("d");
    f.List.EndAdding();
    // a.mov goes behind a.cr2, the row already placed beside a.jpg, and in front of b.jpg,
    // although c was gathered before it.
    QCOMPARE(f.Column(1), (QStringList{"/photos/a.jpg", "/photos/a.cr2", "/photos/a.mov", "/photos/b.jpg",
                                       "/photos/c.jpg", "/photos/d.jpg"}));
    QVERIFY(f.IndexConsistent());
}

void TViewsTest::RowsOfASeriesAreShownInOneInsertion()
{
    TListFixture f;
    f.Add("a");
    QSignalSpy inserted(&f.Rows, &QAbstractItemModel::rowsInserted);
    f.List.BeginAdding(8);
    TFileInfo *b = f.Add("b");
    f.Add("c");
    // The records b and c are in the work list by now, but the model still shows only the row of
    // a.
    QCOMPARE(f.Rows.rowCount(), 1);
    QCOMPARE(inserted.count(), 0);

    // Taking b out hands its ownership to the test. The model first inserts b and c together, the
    // first insertion, and then removes the row of b, which leaves a and c.
    const std::unique_ptr<TFileInfo> taken = f.List.TakeRecord(b);
    QCOMPARE(f.Column(1), (QStringList{"/photos/a.jpg", "/photos/c.jpg"}));
    f.Add("d");
    f.Add("e");
    QCOMPARE(f.Rows.rowCount(), 2);
    f.List.EndAdding();

    QCOMPARE(f.Column(1), (QStringList{"/photos/a.jpg", "/photos/c.jpg", "/photos/d.jpg", "/photos/e.jpg"}));
    QCOMPARE(inserted.count(), 2);
    // The arguments of rowsInserted are the parent, the first and the last row. The second
    // insertion brings d and e as rows 2 and 3.
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(inserted.at(1).at(2).toInt(), 3);
    QVERIFY(f.IndexConsistent());
}

void TViewsTest::MousePressShowsDetailsAtOnce()
{
    TListFixture f;
    f.Add("1");
    f.Add("2");
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);

    const QPoint second = f.View.visualRect(f.Rows.index(1, 1)).center();
    // The right button is used because the context menu acts on the row under it, so that row's
    // details must show too. The count is checked straight after the click, without waiting.
    QTest::mouseClick(f.View.viewport(), Qt::RightButton, {}, second);
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), f.List.Item(1));
    // A press on empty space does nothing; nor does the click's own change of the current row
    // ask for the same details a second time.
    QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {}, QPoint(10, f.View.viewport()->height() - 5));
    // wait() gives false when no signal comes in 300 ms, which leaves time for a delayed request
    // to show itself.
    QVERIFY(!details.wait(300));
    QCOMPARE(details.count(), 1);
}

void TViewsTest::KeysMovingTheCurrentRowShowItsDetails_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected"); // -1: any row after the start
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << int(Qt::NoModifier) << 1;
    QTest::newRow("Up") << 5 << int(Qt::Key_Up) << int(Qt::NoModifier) << 4;
    // How far a page goes depends on the row height and the size of the view, so only the
    // direction is checked.
    QTest::newRow("Page Down") << 0 << int(Qt::Key_PageDown) << int(Qt::NoModifier) << -1;
    QTest::newRow("End") << 0 << int(Qt::Key_End) << int(Qt::NoModifier) << 39;
    QTest::newRow("Home") << 20 << int(Qt::Key_Home) << int(Qt::NoModifier) << 0;
    QTest::newRow("Shift+Down, a selection by keyboard") << 3 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 4;
    // Ctrl moves the current row and leaves the selection behind, so the details must follow the
    // current row, not the selected ones.
    QTest::newRow("Ctrl+Down, the current row alone") << 3 << int(Qt::Key_Down) << int(Qt::ControlModifier) << 4;
}

void TViewsTest::KeysMovingTheCurrentRowShowItsDetails()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    TListFixture f;
    for (int i = 0; i < 40; ++i)
        f.Add(std::to_string(i));
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    // This already causes a request for details, and it arrives late enough for the spy made
    // afterwards to catch it. Waiting for it here keeps it from being mistaken for the answer to
    // the key.
    f.View.setCurrentIndex(f.Rows.index(start, 1));
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);
    QVERIFY(details.wait());
    QCOMPARE(details.last().at(0).value<TFileInfo *>(), f.List.Item(start));

    QTest::keyClick(&f.View, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    const int current = f.View.currentIndex().row();
    QVERIFY(expected < 0 ? current > start : current == expected);
    // One request came from the starting row and one must come from the key. The check polls
    // because the second is not sent at once.
    QTRY_COMPARE(details.count(), 2);
    QCOMPARE(details.last().at(0).value<TFileInfo *>(), f.Rows.Record(current));
}

void TViewsTest::HeldKeyShowsOnlyTheRowItStopsOn()
{
    TListFixture f;
    for (int i = 0; i < 100; ++i)
        f.Add(std::to_string(i));
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    // Called before the spy exists, so the request it makes directly is not counted below.
    f.View.SelectFirstRow();
    QSignalSpy details(&f.View, &TFileListView::DetailsRequested);

    // Key repeats come faster than the rows' details could be shown, one after another: here
    // they all come before the event loop runs again.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(&f.View, Qt::Key_Down);

    QVERIFY(details.wait());
    // Sixty presses from row 0 end on row 60. The 59 rows passed on the way must not ask for their
    // details.
    QCOMPARE(details.count(), 1);
    QCOMPARE(details.at(0).at(0).value<TFileInfo *>(), f.Rows.Record(60));
}

void TViewsTest::StatusCellSaysTheOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<TStepOutcome>("outcome");
    QTest::addColumn<TFailure>("failure");
    QTest::addColumn<QString>("text");
    // Each failure shows the same prefix followed by its reason, so the rows below give only the
    // reason.
    const auto failed = [](const char *name, const TFailure &failure, const QString &reason) {
        QTest::newRow(name) << int(TFileStatus::fsFailed) << TStepOutcome::soFailed << failure
                            << QStringLiteral("失败：") + reason;
    };
    QTest::newRow("pending") << int(TFileStatus::fsPending) << TStepOutcome::soLeftAlone << TFailure() << "待处理";
    // The three rows with status fsDone differ only in the outcome, which therefore has to decide
    // the text.
    QTest::newRow("renamed") << int(TFileStatus::fsDone) << TStepOutcome::soRenamed << TFailure() << "已改名";
    QTest::newRow("copied") << int(TFileStatus::fsDone) << TStepOutcome::soCopied << TFailure() << "已复制";
    QTest::newRow("left alone") << int(TFileStatus::fsDone) << TStepOutcome::soLeftAlone << TFailure() << "未处理";
    failed("target exists", TFailure::FromErrno(EEXIST), "目标文件已存在");
    failed("no permission", TFailure::FromErrno(EACCES), "没有权限");
    // EPERM shares its text with EACCES, and further down EDQUOT shares its text with ENOSPC:
    // different error numbers, but the same thing to tell the user.
    failed("not permitted", TFailure::FromErrno(EPERM), "没有权限");
    failed("read-only file system", TFailure::FromErrno(EROFS), "文件系统是只读的");
    failed("no space", TFailure::FromErrno(ENOSPC), "磁盘空间不足");
    failed("over quota", TFailure::FromErrno(EDQUOT), "磁盘空间不足");
    failed("file missing", TFailure::FromErrno(ENOENT), "文件不存在");
    failed("name too long", TFailure::FromErrno(ENAMETOOLONG), "文件名太长");
    failed("other device", TFailure::FromErrno(EXDEV), "不能移动到另一个设备上");
    failed("changed since the analysis", TFailure::Of(TFailReason::frChangedSinceAnalysis), "文件在分析后已被改动");
    // An error without a text of its own falls back to the system's. The expected text is built at
    // run time because strerror depends on the locale.
    failed("other error: the system's words", TFailure::FromErrno(EIO), QString::fromLocal8Bit(std::strerror(EIO)));
}

void TViewsTest::StatusCellSaysTheOutcome()
{
    QFETCH(int, status);
    QFETCH(TStepOutcome, outcome);
    QFETCH(TFailure, failure);
    QFETCH(QString, text);
    TListFixture f;
    TFileInfo *record = f.Add("1");
    record->Status = static_cast<TFileStatus>(status);
    record->Failure = failure;
    // The outcome is not a field set on the record here; the row learns it through UpdateRow. A
    // pending record has had no step, so its row stays as it was added.
    if (record->Status != TFileStatus::fsPending)
        f.Rows.UpdateRow(record, outcome);

    const QModelIndex cell = f.Rows.index(0, 0);
    QCOMPARE(f.Rows.data(cell, Qt::AccessibleTextRole).toString(), text);
    QCOMPARE(f.Rows.data(cell, Qt::ToolTipRole).toString(), text);
    // What a screen reader is handed for the cell.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&f.View);
    // A view without a table interface would give the cell no accessible name, so this is checked
    // before the cell is asked for.
    QVERIFY(table && table->tableInterface());
    QAccessibleInterface *reported = table->tableInterface()->cellAt(0, 0);
    QVERIFY(reported);
    QCOMPARE(reported->text(QAccessible::Name), text);
}

void TViewsTest::ContrastRatioMatchesKnownPairs_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(90, 20, 200) << QColor(90, 20, 200) << 1.0;
    // This row and the next lie on either side of 4.5, the limit the readability tests use, so a
    // small error in the formula would move one of them across it.
    QTest::newRow("#767676 on white, the lightest readable grey")
        << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white, just too light") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    // Pure red has a relative luminance of 0.2126, so the ratio is 1.05 / 0.2626, about 3.998,
    // which rounds to 4.0.
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    QTest::newRow("black on Adwaita dark's base") << QColor(Qt::black) << QColor(45, 45, 45) << 1.52;
}

void TViewsTest::ContrastRatioMatchesKnownPairs()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    // Rounded to two decimals because the expected ratios are given that way.
    QCOMPARE(std::round(ContrastRatio(first, second) * 100) / 100, ratio);
    // The order of the colours must not matter: the lighter one is always divided by the darker.
    QCOMPARE(ContrastRatio(second, first), ContrastRatio(first, second));
}

void TViewsTest::StatusColoursStayReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("status");
    // Two themes with three statuses each give six rows, named like "done, dark".
    for (const char *theme : {"light", "dark"}) {
        for (const auto &[name, status] :
             {std::pair{"pending", TFileStatus::fsPending}, std::pair{"done", TFileStatus::fsDone},
              std::pair{"failed", TFileStatus::fsFailed}})
            QTest::addRow("%s, %s", name, theme) << QString::fromLatin1(theme) << int(status);
    }
}

void TViewsTest::StatusColoursStayReadable()
{
    QFETCH(QString, theme);
    QFETCH(int, status);
    // The palette is in force before the model is asked for a colour, so what it answers fits the
    // theme of this row.
    const TPaletteScope colours(ThemePalette(theme));
    TListFixture f;
    TFileInfo *record = f.Add("1");
    record->Status = static_cast<TFileStatus>(status);

    const QColor shown = f.Rows.data(f.Rows.index(0, 1), Qt::ForegroundRole).value<QColor>();
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor text = QApplication::palette().color(QPalette::Text);
    // 4.5 to 1 is the WCAG minimum for text of normal size. On failure the message gives the ratio
    // that was reached.
    QVERIFY2(ContrastRatio(shown, base) >= 4.5, qPrintable(QString::number(ContrastRatio(shown, base))));
    // A pending row is plain text; the others keep a colour of their own.
    QCOMPARE(shown == text, record->Status == TFileStatus::fsPending);
}

void TViewsTest::LongPathKeepsItsFileNameInView_data()
{
    // Room in widths of "x": a whole path, a folder cut in its middle, a name cut in its middle.
    QTest::addColumn<QString>("path");
    // An empty end in the last column marks a path that is expected to be shown uncut.
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    const QString longPath =
        QStringLiteral("/home/someone/Pictures/2008 holidays in the mountains/day three/IMG_0001.jpg");
    QTest::newRow("fits: whole") << QStringLiteral("/photos/IMG_0001.jpg") << 40
                                 << QStringLiteral("/photos/IMG_0001.jpg") << QString();
    QTest::newRow("folder cut, name whole")
        << longPath << 40 << QStringLiteral("/home") << QStringLiteral("/IMG_0001.jpg");
    QTest::newRow("name alone too wide: its extension stays")
        << QStringLiteral("/photos/a_very_long_name_from_some_camera_app_0001.jpg") << 20 << QStringLiteral("a_very")
        << QStringLiteral("0001.jpg");
}

void TViewsTest::LongPathKeepsItsFileNameInView()
{
    QFETCH(QString, path);
    QFETCH(int, room);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const QFontMetrics metrics(QApplication::font());
    // Measuring the room in the font's own "x" keeps the rows meaningful whatever font the machine
    // has.
    const int width = room * metrics.horizontalAdvance(QLatin1Char('x'));
    const QString shown = TPathItemDelegate::ElidedPath(path, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    QVERIFY2(shown.endsWith(end), qPrintable(shown));
    // The text equals the path in the row without an expected end and must differ from it in the
    // others, so a long path returned uncut fails here too.
    QCOMPARE(shown == path, end.isEmpty());

    // The view draws its path column so, and its tooltip holds the whole path.
    TListFixture f;
    TFileInfo *record = f.List.AddRecord(MakeRecord("/home/someone/", "IMG_0001", ".jpg"));
    QVERIFY(qobject_cast<TPathItemDelegate *>(f.View.itemDelegateForColumn(1)));
    QCOMPARE(f.Rows.data(f.Rows.index(0, 1), Qt::ToolTipRole).toString(), QString::fromStdString(record->FullPath()));
}

void TViewsTest::NameColumnsStartHalvedAndKeepTheUsersSplit()
{
    TListFixture f;
    f.Add("1");
    f.View.resize(620, 300);
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    // A lambda and not a constant, because the width left beside the picture column changes when
    // the view is resized below.
    const auto names = [&f] { return f.View.viewport()->width() - f.View.columnWidth(0); };
    QCOMPARE(f.View.columnWidth(0), 20);
    // An odd width cannot be halved exactly, so one pixel of difference is allowed.
    QVERIFY(std::abs(f.View.columnWidth(1) - f.View.columnWidth(2)) <= 1);
    QCOMPARE(f.View.columnWidth(1) + f.View.columnWidth(2), names());

    // The user drags the border between the two name columns to a quarter.
    QHeaderView *header = f.View.horizontalHeader();
    // The last pixel of section 1, which lies inside the zone where the header takes a press as
    // the start of a resize.
    const int border = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    // The border starts at half of the names' width, so moving it left by a quarter leaves a
    // quarter: with 600 pixels it goes from 300 to 150.
    QTest::mouseMove(header->viewport(), QPoint(border - names() / 4, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border - names() / 4, y));
    QVERIFY(std::abs(f.View.columnWidth(1) - names() / 4) <= 2);

    // A wider view keeps the user's split and fills the row.
    f.View.resize(920, 300);
    QTRY_COMPARE(f.View.columnWidth(1) + f.View.columnWidth(2), names());
    // The names are wider now, so a quarter is a larger number than before: the share is kept, not
    // the width in pixels.
    QVERIFY(std::abs(f.View.columnWidth(1) - names() / 4) <= 2);
}

void TViewsTest::HeaderClickShowsTheSortIndicator()
{
    TListFixture f;
    f.Add("b");
    f.Add("a");
    f.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.View));
    QHeaderView *header = f.View.horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    // Before the first click no column is sorted, so the indicator is switched on but belongs to
    // no section.
    QCOMPARE(header->sortIndicatorSection(), -1);
    const auto click = [header](int column) {
        // The middle of the section is well away from its borders, where a press would resize the
        // column and not sort it.
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    };

    click(1);
    QCOMPARE(f.Column(1), (QStringList{"/photos/b.jpg", "/photos/a.jpg"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    // The arrow shows the order now on screen, unlike SortAscending(), which already tells the
    // direction of the next click.
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(1);
    QCOMPARE(f.Column(1), (QStringList{"/photos/a.jpg", "/photos/b.jpg"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(2);
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TViewsTest::FocusFrameStandsOut_data()
{
    QTest::addColumn<bool>("selected");
    // The palette roles are stored as numbers and cast back in the test, so a row names a role and
    // not a fixed colour.
    QTest::addColumn<int>("frameRole");
    QTest::addColumn<int>("groundRole");
    QTest::newRow("plain control") << false << int(QPalette::Highlight) << int(QPalette::Base);
    QTest::newRow("selected cell") << true << int(QPalette::HighlightedText) << int(QPalette::Highlight);
}

void TViewsTest::FocusFrameStandsOut()
{
    QFETCH(bool, selected);
    QFETCH(int, frameRole);
    QFETCH(int, groundRole);
    TFocusStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette colours = ThemePalette(QStringLiteral("light"));
    // Large enough for an untouched middle: a frame two pixels wide covers columns 0, 1, 28 and 29
    // and rows 0, 1, 18 and 19. The format has no transparency, so pixels can be compared exactly.
    QImage canvas(30, 20, QImage::Format_RGB32);
    canvas.fill(colours.color(QPalette::ColorRole(groundRole)));
    QStyleOptionFocusRect option;
    option.rect = canvas.rect();
    option.palette = colours;
    // Without the keyboard-focus flag: Fusion would draw nothing at all then.
    option.state = QStyle::State_HasFocus | (selected ? QStyle::State_Selected : QStyle::State_None);
    {
        // The painter must be finished before the pixels are read, hence the scope of its own.
        QPainter painter(&canvas);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    }
    const QRgb frame = colours.color(QPalette::ColorRole(frameRole)).rgb();
    // Solid and two pixels wide on every side, the inside left alone.
    for (const QPoint &at : {QPoint(0, 10), QPoint(1, 10), QPoint(29, 10), QPoint(28, 10), QPoint(15, 0), QPoint(15, 1),
                             QPoint(15, 19), QPoint(15, 18)})
        QCOMPARE(canvas.pixel(at), frame);
    QCOMPARE(canvas.pixel(QPoint(15, 10)), colours.color(QPalette::ColorRole(groundRole)).rgb());
}

void TViewsTest::CountsRefreshOnlyWhenARowBecomesSelected()
{
    TListFixture f;
    QSignalSpy counts(&f.View, &TFileListView::CountsChanged);
    f.Add("1");
    f.Add("2");
    // Each added row refreshes the counts once, with nothing selected yet.
    QCOMPARE(counts.count(), 2);
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：2个，选定：0个"));
    f.Select({0, 1});
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：2个，选定：2个"));
    const int before = counts.count();
    f.View.selectionModel()->select(f.Rows.index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Taking a row out of the selection sends no new text, although one row fewer is selected.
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
    // Row 1 is one of the two selected. With "4" added there are 3 - 1 + 1 = 3 files and one
    // selected, so the number must come from the selection as it stands and not from a running
    // total.
    f.Rows.RemoveRowsAndRecords({1});
    f.Add("4");
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("文件总数：3个，选定：1个"));
    f.Rows.RemoveAll();
    f.Add("5");
    // After everything has gone, the next record must start again from one file and none selected.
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
        // Takes what the window really shows on the screen. Rendering the widget afresh would draw
        // everything anew and hide a region that was never repainted.
        return f.View.screen()->grabWindow(f.View.winId()).toImage();
    };
    const auto fullRedraw = [&f] { f.View.viewport()->update(); };

    // First rows that all fit, then rows that bring a scroll bar and go below the bottom.
    for (const int count : {4, 26}) {
        for (int i = 0; i < count; ++i) {
            // Since 7 and 30 have no common factor, the thirty rows get thirty different names
            // from 100 to 129, out of order: 100, 107, 114, 121, 128, 105 and so on.
            f.Add(std::to_string(100 + f.Rows.rowCount() * 7 % 30));
            QCoreApplication::processEvents();
        }
        // This picture must be taken before the full redraw is asked for; the next one shows how
        // the view ought to look.
        const QImage appended = onScreen();
        fullRedraw();
        QCOMPARE(appended, onScreen());
    }

    f.Add("099");
    // Follows the insertion with no pass of the event loop in between, so the view has to handle
    // both changes in one repaint.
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
    // The version is compared with VersionNumber(), so the tip need not be touched for a new
    // version.
    QVERIFY(tips.Tip(0).endsWith(QStringLiteral("版本号") + QString::fromStdString(VersionNumber())
                                 + QStringLiteral("。")));
    QVERIFY(tips.Tip(1).contains(QString::fromUtf8(MakerEmail)));
    QVERIFY(tips.Tip(1).contains(QString::fromUtf8(MakerMessenger)));
}

void TViewsTest::TipDrawNeverGivesTheLastTip()
{
    THelpTips tips;
    tips.LoadHelpTips();
    int low = -1, high = -1;
    // The replacement source records the range it is asked for and returns the top of it, the
    // highest index that can be drawn.
    tips.SetRandomSource([&](int l, int h) {
        low = l;
        high = h;
        return h;
    });
    // There are eleven tips, numbered 0 to 10, and the range asked for is 0 to 9 with both ends
    // included, so tip 10 is never drawn.
    QCOMPARE(tips.DrawIndex(), 9);
    QCOMPARE(low, 0);
    QCOMPARE(high, 9);

    // The real source: every draw within 0..9, and over many draws the top one is reached.
    THelpTips real;
    real.LoadHelpTips();
    bool sawNine = false;
    // With ten equally likely values, missing the 9 in all 2000 draws has a chance of 0.9 to the
    // power of 2000, practically none.
    for (int i = 0; i < 2000; ++i) {
        const int index = real.DrawIndex();
        QVERIFY(index >= 0 && index <= 9);
        sawNine = sawNine || index == 9;
    }
    QVERIFY(sawNine);
}

// Stands in for the mail program. QDesktopServices calls a handler by the name of its slot, so
// this has to be a QObject with Open declared as a slot.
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
    QCOMPARE(about.lbVersion->text(), QStringLiteral("版本 ") + QString::fromStdString(VersionNumber()));
    QCOMPARE(about.size(), QSize(360, 257));
    QCOMPARE(about.Image1->pixmap().size(), QSize(160, 214));
    QCOMPARE(about.lbMailTo->text(), QString::fromUtf8(MakerEmail));
    QVERIFY(about.Memo1->toPlainText().contains(QStringLiteral("电子邮件：") + about.lbMailTo->text()));

    TMailCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
    QTest::mouseClick(about.lbMailTo, Qt::LeftButton);
    // The handler is global and points to a local object, so it is removed before that object goes
    // out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // Comparing the whole list also checks that one click opens the link exactly once.
    QCOMPARE(catcher.Opened, QList<QUrl>{QUrl(QStringLiteral("mailto:") + QString::fromUtf8(MakerEmail))});
}

// The file manager offers the program for every photo and video it takes, by the MIME types
// of the desktop entry, and the entry's comment speaks of both.
void TViewsTest::DesktopEntryOffersEveryKindOfFileTaken()
{
    // The path of the entry comes from the build as a macro.
    QFile file(QStringLiteral(QUILLMARK_DESKTOP_ENTRY));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList offered;
    QString comment;
    QString chineseComment;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // mid(9) skips the nine characters of "MimeType="; below, 8 and 15 are the lengths of
        // "Comment=" and "Comment[zh_CN]=". With its "=", the plain prefix does not match the
        // translated line.
        if (line.startsWith(QStringLiteral("MimeType=")))
            offered = line.mid(9).split(u';', Qt::SkipEmptyParts);
        if (line.startsWith(QStringLiteral("Comment=")))
            comment = line.mid(8);
        if (line.startsWith(QStringLiteral("Comment[zh_CN]=")))
            chineseComment = line.mid(15);
    }
    QVERIFY(comment.contains(QStringLiteral("photos and videos")));
    QVERIFY(chineseComment.contains(QStringLiteral("照片和视频")));
    QVERIFY(!chineseComment.contains(QStringLiteral("Jpeg")));
    const QMimeDatabase types;
    int known = 0;
    for (const std::string &ext : MediaExtensions(true)) {
        // Matching by extension alone needs no such file on disk.
        const QMimeType type =
            types.mimeTypeForFile(QStringLiteral("a") + QString::fromStdString(ext), QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue; // this machine's database does not know the extension
        ++known;
        // One type can be known under several names, so it is enough for the entry to list any of
        // them.
        QStringList names = type.aliases();
        names << type.name();
        QVERIFY2(
            std::any_of(names.begin(), names.end(), [&offered](const QString &name) { return offered.contains(name); }),
            qPrintable(QString::fromStdString(ext) + u' ' + type.name()));
    }
    // Skipped extensions count for nothing, so without this a machine with a poor MIME database
    // would pass the test having checked hardly anything.
    QVERIFY(known > 10);
}

// The tips and the About box speak of photos and videos, in Chinese, and promise the names the
// program writes.
void TViewsTest::TipsAndAboutSayPhotosAndVideosInChinese()
{
    THelpTips tips;
    tips.LoadHelpTips();
    TAboutForm about;
    QStringList texts{about.Memo1->toPlainText()};
    for (int i = 0; i < tips.Count(); ++i)
        texts << tips.Tip(i);
    for (const QString &text : texts)
        for (const char *word : {"JPEG", "Jpeg", "JPG", "COPY", "Email", "修改文件的Exif", "_0002"})
            QVERIFY2(!text.contains(QLatin1String(word)), qPrintable(text));
    QVERIFY(tips.Tip(3).contains(QStringLiteral("照片和视频")));
    QVERIFY(tips.Tip(4).contains(QStringLiteral("照片、视频或文件夹")));
    // The number is written in brackets, the form the list gives to repeated names, as in
    // trip(0002).jpg.
    QVERIFY(tips.Tip(8).contains(QStringLiteral("xxxxxx(0002).jpg")));
    QVERIFY(about.Memo1->toPlainText().contains(QStringLiteral("照片和视频")));

    // No line of the box, as it wraps its text, starts with a comma.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Where the lines break is known only once the box has its real width, so this runs after it
    // is shown. For each line the character at its start is looked up in the text of its
    // paragraph.
    for (QTextBlock block = about.Memo1->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        QVERIFY(layout && layout->lineCount() > 0);
        for (int i = 0; i < layout->lineCount(); ++i)
            QVERIFY2(block.text().at(layout->lineAt(i).textStart()) != u'，', qPrintable(block.text()));
    }
}

void TViewsTest::AboutBoxTextsStayReadable_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TViewsTest::AboutBoxTextsStayReadable()
{
    QFETCH(QString, theme);
    // Set before the box is created, so that its labels take their colours from this theme from
    // the start.
    const TPaletteScope colours(ThemePalette(theme));
    TAboutForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QColor ground = about.palette().color(QPalette::Window);
    const auto check = [&ground](const QString &name, const QColor &text) {
        // The message names the text and its ratio, since one lambda serves all the labels and the
        // memo.
        QVERIFY2(ContrastRatio(text, ground) >= 4.5,
                 qPrintable(name + QStringLiteral(": ") + QString::number(ContrastRatio(text, ground))));
    };
    // Each label is asked which role it draws with, so one that uses another colour than the
    // window's text is measured by the colour it really has.
    for (QLabel *label : {about.Label1, about.lbVersion, about.Label3, about.Label4, about.lbMailTo})
        check(label->text(), label->palette().color(label->foregroundRole()));
    // The memo draws its text in its Text colour; it is read-only, not greyed out.
    QVERIFY(about.Memo1->isEnabled());
    check(QStringLiteral("memo"), about.Memo1->palette().color(QPalette::Text));
}

// Widgets, palettes and the screen need a full QApplication, which this macro creates.
QTEST_MAIN(TViewsTest)
#include "Views_test.moc"
