// SPDX-License-Identifier: GPL-3.0-or-later
// The preview picture, the fitting of the preview and the EXIF panel.
#include "base/DateTime.h"
#include "ui/TPicture.h"
#include "ui/TPreviewPanel.h"
#include "model/TFileInfoList.h"

#include "JpegFixture.h"
#include "TempFolder.h"

#include <QDate>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

TFileInfo MakeRecord(const std::string &path)
{
    TFileInfo record;
    record.IsValid = true;
    const std::size_t slash = path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    record.Dir = path.substr(0, slash);
    const bool hasExt = dot != std::string::npos && dot >= slash;
    record.BaseName = path.substr(slash, (hasExt ? dot : path.size()) - slash);
    record.Ext = hasExt ? path.substr(dot) : std::string();
    return record;
}

QStringList Column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

} // namespace

class TPreviewPanelTest : public QObject {
    Q_OBJECT

private slots:
    void FitRectMatchesTheWorkedExamples_data();
    void FitRectMatchesTheWorkedExamples();
    void PreviewIsFittedAndReducedDecodeKeepsFullSize();
    void UnknownOrBrokenFilesKeepThePictureAndReportTheError_data();
    void UnknownOrBrokenFilesKeepThePictureAndReportTheError();
    void BitmapsAndIconsLoadThroughQtWithAnyCaseOfExtension();
    void GrowingThePanelDecodesAFinerCopy();
    void ClearedPreviewIgnoresResizesUntilTheNextLoad();
    void ToggleHidesAndShowsTheListViews();
    void ExifRowsDependOnTheShootingDate();
    void InfoTipIsNameThenValue();
    void DateSourceRowFollowsTheListsSettings();
};

void TPreviewPanelTest::FitRectMatchesTheWorkedExamples_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRect>("place");
    QTest::newRow("1600x1200 reduced") << QSize(1600, 1200) << QSize(240, 141) << QRect(26, 0, 188, 141);
    QTest::newRow("100x50 enlarged") << QSize(100, 50) << QSize(240, 141) << QRect(0, 10, 240, 120);
    QTest::newRow("50.5 rounds down to even") << QSize(200, 101) << QSize(100, 141) << QRect(0, 45, 100, 50);
    QTest::newRow("51.5 rounds up to even") << QSize(200, 103) << QSize(100, 141) << QRect(0, 44, 100, 52);
    QTest::newRow("tie takes the width ratio") << QSize(200, 100) << QSize(100, 50) << QRect(0, 0, 100, 50);
}

void TPreviewPanelTest::FitRectMatchesTheWorkedExamples()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, panel);
    QFETCH(QRect, place);
    QCOMPARE(TPreviewPanel::FitRect(picture, panel), place);
}

void TPreviewPanelTest::PreviewIsFittedAndReducedDecodeKeepsFullSize()
{
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write("big.JPG", EncodeGradientJpeg(1600, 1200)));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    QSignalSpy status(&panel, &TPreviewPanel::StatusText);

    panel.ShowItemDetails(&record);

    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(1).toString(), QString::fromStdString(record.FullPath()));
    QCOMPARE(panel.ShownState(), 0);
    QCOMPARE(panel.Image1->geometry(), QRect(26, 0, 188, 141));
    QCOMPARE(panel.Picture.Width(), 1600);
    QCOMPARE(panel.Picture.Height(), 1200);
    // A copy no smaller than the panel: a quarter of each side.
    QCOMPARE(panel.Picture.Image().size(), QSize(400, 300));
    QCOMPARE(panel.Image1->pixmap().size(), QSize(400, 300));
    QCOMPARE(Column(panel.lvExif, 2).mid(1), (QStringList{"1200", "1600"}));
}

void TPreviewPanelTest::UnknownOrBrokenFilesKeepThePictureAndReportTheError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // a text the error message must hold
    const QByteArray jpeg = QByteArray::fromStdString(EncodeGradientJpeg(16, 16));
    QTest::newRow(".jpe is not decoded") << "listed.jpe" << jpeg << ".jpe";
    QTest::newRow(".tee is not decoded") << "chart.TEE" << jpeg << ".TEE";
    QTest::newRow("no extension") << "noext" << jpeg << "()";
    QTest::newRow("damaged jpeg") << "broken.jpg" << QByteArray("GIF89a not a jpeg at all") << "JPEG";
}

void TPreviewPanelTest::UnknownOrBrokenFilesKeepThePictureAndReportTheError()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    TempFolder folder;
    const TFileInfo good = MakeRecord(folder.Write("good.jpg", EncodeGradientJpeg(100, 50)));
    const TFileInfo bad = MakeRecord(folder.Write(name.toStdString(), bytes.toStdString()));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    panel.ShowItemDetails(&good);
    const qint64 shown = panel.Image1->pixmap().cacheKey();
    QSignalSpy failed(&panel, &TPreviewPanel::LoadFailed);
    QSignalSpy status(&panel, &TPreviewPanel::StatusText);

    panel.ShowItemDetails(&bad);

    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.at(0).at(0).toString().contains(named), qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(panel.Picture.Width(), 100);
    QCOMPARE(panel.Image1->pixmap().cacheKey(), shown);
    QCOMPARE(panel.Image1->geometry(), QRect(0, 10, 240, 120));
    // The status bar and the EXIF panel belong to the new record; the size rows still show
    // the picture that is held.
    QCOMPARE(status.at(0).at(1).toString(), QString::fromStdString(bad.FullPath()));
    QCOMPARE(Column(panel.lvExif, 2).mid(1), (QStringList{"50", "100"}));
}

void TPreviewPanelTest::BitmapsAndIconsLoadThroughQtWithAnyCaseOfExtension()
{
    TempFolder folder;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(QString::fromStdString(folder.Dir() + "a.BMP"), "bmp"));
    QVERIFY(picture.scaled(32, 32).save(QString::fromStdString(folder.Dir() + "b.Ico"), "ico"));
    TPicture loaded;
    QString error;
    QVERIFY2(loaded.LoadFromFile(folder.Dir() + "a.BMP", error), qPrintable(error));
    QCOMPARE(QSize(loaded.Width(), loaded.Height()), QSize(30, 20));
    QVERIFY2(loaded.LoadFromFile(folder.Dir() + "b.Ico", error), qPrintable(error));
    QCOMPARE(QSize(loaded.Width(), loaded.Height()), QSize(32, 32));
    // A JPEG under a bitmap's name is not taken for one: the extension decides the decoder.
    const std::string jpegAsBitmap = folder.Write("c.bmp", EncodeGradientJpeg(8, 8));
    QVERIFY(!loaded.LoadFromFile(jpegAsBitmap, error));
    QCOMPARE(QSize(loaded.Width(), loaded.Height()), QSize(32, 32));
}

void TPreviewPanelTest::GrowingThePanelDecodesAFinerCopy()
{
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write("big.jpg", EncodeGradientJpeg(1600, 1200)));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    panel.ShowPreview(&record);
    QCOMPARE(panel.Picture.Image().width(), 400);

    panel.pnThumb->resize(800, 600);
    panel.FitPreview();

    QCOMPARE(panel.Image1->geometry(), QRect(0, 0, 800, 600));
    QCOMPARE(panel.Picture.Image().size(), QSize(800, 600));
    QCOMPARE(panel.Image1->pixmap().size(), QSize(800, 600));
    QCOMPARE(panel.Picture.Width(), 1600);
}

void TPreviewPanelTest::ClearedPreviewIgnoresResizesUntilTheNextLoad()
{
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50)));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    panel.ShowItemDetails(&record);
    QSignalSpy status(&panel, &TPreviewPanel::StatusText);

    panel.ShowItemDetails(nullptr);

    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0), (QList<QVariant>{0, QString()}));
    QCOMPARE(status.at(1), (QList<QVariant>{1, QString()}));
    QCOMPARE(panel.ShownState(), -1);
    QVERIFY(panel.Image1->pixmap().isNull());
    QCOMPARE(panel.lvExif->rowCount(), 0);
    QCOMPARE(panel.Picture.Width(), 100); // clearing the preview keeps the picture
    panel.pnThumb->resize(100, 141);
    panel.FitPreview();
    QCOMPARE(panel.Image1->geometry(), QRect(0, 10, 240, 120));
    QVERIFY(panel.Image1->pixmap().isNull());
}

void TPreviewPanelTest::ToggleHidesAndShowsTheListViews()
{
    QWidget window;
    QWidget *lv = new QWidget(&window);
    TPreviewPanel *panel = new TPreviewPanel(&window);
    panel->SetFileListView(lv);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseDClick(panel->pnThumb, Qt::LeftButton);
    QCOMPARE(panel->LayoutState(), 1);
    QVERIFY(lv->isHidden());
    QVERIFY(panel->lvExif->isHidden());
    QTest::mouseDClick(panel->Image1, Qt::LeftButton);
    QCOMPARE(panel->LayoutState(), 0);
    QVERIFY(!lv->isHidden());
    QVERIFY(!panel->lvExif->isHidden());
}

void TPreviewPanelTest::ExifRowsDependOnTheShootingDate()
{
    TempFolder folder;
    TFileInfo record = MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50)));
    TryEncodeDateTime({2008, 9, 11, 13, 45, 30, 0}, record.FileDate);
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    const QString fileDate = QLocale::system().toString(QDate(2008, 9, 11), QLocale::ShortFormat);

    panel.ShowItemDetails(&record);
    QCOMPARE(Column(panel.lvExif, 1), (QStringList{"文件日期", "高度", "宽"}));
    QCOMPARE(Column(panel.lvExif, 2), (QStringList{fileDate, "50", "100"}));
    QVERIFY(!fileDate.contains(QLatin1String("13")));

    record.HasExifDate = true;
    record.CameraModel = "Canon EOS 5D";
    record.ISO = "100";
    record.Aperture = "F5.6";
    record.ExposureTime = "1/125";
    record.ShutterSpeed = "1/125";
    record.Flash = 0x10; // low byte nonzero: reported as fired
    record.OriginalDate = "2008:09:11 13:45:30";
    record.DigitizedDate = "2008:09:11 13:45:31";
    record.Software = "Ver.1.00";
    panel.ShowItemDetails(&record);
    QCOMPARE(Column(panel.lvExif, 1), (QStringList{"相机型号", "ISO", "光圈值", "曝光时间", "快门速度", "闪光灯",
                                                   "原始日期", "拍摄日期", "软件版本", "文件日期", "高度", "宽"}));
    QCOMPARE(Column(panel.lvExif, 2),
             (QStringList{"Canon EOS 5D", "100", "F5.6", "1/125", "1/125", "闪光", "2008:09:11 13:45:30",
                          "2008:09:11 13:45:31", "Ver.1.00", fileDate, "50", "100"}));
    record.Flash = 0;
    panel.ShowExifInfo(&record);
    QCOMPARE(panel.lvExif->item(5, 2)->text(), QStringLiteral("未闪光"));
    QCOMPARE(panel.lvExif->item(0, 0)->text(), QString());
}

void TPreviewPanelTest::InfoTipIsNameThenValue()
{
    TFileInfo record;
    record.IsValid = true;
    record.HasExifDate = true;
    record.ISO = "100";
    TPreviewPanel panel;
    panel.ShowExifInfo(&record);
    QCOMPARE(panel.lvExifInfoTip(1), QStringLiteral("ISO100"));
    QCOMPARE(panel.lvExifInfoTip(-1), QString());
    QCOMPARE(panel.lvExifInfoTip(panel.lvExif->rowCount()), QString());
}

// The row says where the date of a record not done comes from, and is made again when a
// setting of the list changes it. A done record's name is made: it has no such row.
void TPreviewPanelTest::DateSourceRowFollowsTheListsSettings()
{
    TempFolder folder;
    TFileInfoList list;
    TFileInfo *record = new TFileInfo(MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50))));
    record->Status = TFileStatus::fsPending;
    record->HasExifDate = true;
    TryEncodeDateTime({1985, 6, 1, 12, 0, 0, 0}, record->ExifDate);
    list.AddRecord(record);
    TPreviewPanel panel;
    panel.SetFileList(&list);

    panel.ShowItemDetails(record);
    QCOMPARE(Column(panel.lvExif, 1).mid(9), (QStringList{"文件日期", "日期来源", "高度", "宽"}));
    QCOMPARE(panel.lvExif->item(10, 2)->text(), QStringLiteral("日期可疑：EXIF 拍摄时间 1985-06-01 12:00:00"));

    TTimeShiftTable shifts;
    shifts.SetForAll(-(24 * 3600 + 30));
    list.SetTimeShifts(shifts);
    panel.RefreshExifInfo();
    QCOMPARE(panel.lvExif->item(10, 2)->text(),
             QStringLiteral("日期可疑：EXIF 拍摄时间，校正 -1 00:00:30 后 1985-05-31 11:59:30"));

    record->Status = TFileStatus::fsDone;
    panel.RefreshExifInfo();
    QVERIFY(!Column(panel.lvExif, 1).contains(QStringLiteral("日期来源")));
}

QTEST_MAIN(TPreviewPanelTest)
#include "PreviewPanel_test.moc"
