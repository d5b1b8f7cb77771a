// SPDX-License-Identifier: GPL-3.0-or-later
// The preview picture, the fitting of the preview and the EXIF panel.
#include "base/DateTime.h"
#include "ui/TPicture.h"
#include "ui/TPreviewPanel.h"
#include "model/TFileInfoList.h"

#include "core/TRecordBuilder.h"

#include "HeifFixture.h"
#include "JpegBuilder.h"
#include "JpegFixture.h"
#include "PhotoContainers.h"
#include "TempFolder.h"
#include "VideoFixture.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Splits a path the way the records hold it: "/t/card/a.JPG" gives Dir "/t/card/", BaseName "a"
// and Ext ".JPG", the slash staying with the folder and the dot with the extension. Dates, kind
// and status are left for the test to set.
TFileInfo MakeRecord(const std::string &path)
{
    TFileInfo record;
    record.IsValid = true;
    // One past the last slash; without a slash npos + 1 wraps to 0 and the whole path is the name.
    const std::size_t slash = path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    record.Dir = path.substr(0, slash);
    // A dot counts only inside the file name: in "/t.d/noext" it stands at 2, before the name's
    // start at 5, so there is no extension. The test for npos has to be separate, since npos is
    // larger than any slash position.
    const bool hasExt = dot != std::string::npos && dot >= slash;
    record.BaseName = path.substr(slash, (hasExt ? dot : path.size()) - slash);
    record.Ext = hasExt ? path.substr(dot) : std::string();
    return record;
}

// Reads one column from top to bottom. Column 1 holds the names and column 2 the values. item()
// gives null for a cell never set, so this relies on the panel filling the cells it is asked for
// in every row.
QStringList Column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// The value beside the EXIF row of that name; a null text when there is none.
QString ExifValue(const QTableWidget *table, const QString &name)
{
    // indexOf() finds the first row of that name, so a name shown twice has to be checked by
    // counting, as the video test does.
    const qsizetype row = Column(table, 1).indexOf(name);
    return row < 0 ? QString() : table->item(static_cast<int>(row), 2)->text();
}

// Waits, at most 10 s, for the decode the panel started on its thread to report.
bool Settled(const TPreviewPanel &panel)
{
    // qWaitFor() keeps handling events while it waits, which lets the decode's report reach the
    // panel; a plain sleep would not. With nothing pending it returns true at once.
    return QTest::qWaitFor([&panel] { return !panel.FinalPicturePending(); }, 10000);
}

// Adds a shooting date to a photo whose other tags the caller chose. The analysis then marks the
// record as having an EXIF date, without which the exposure rows are not shown. The builder comes
// by value, so the caller's own is not changed.
QByteArray DatedPhoto(JpegBuilder builder)
{
    return QByteArray::fromStdString(builder.DateTimeOriginal("2008:09:11 13:45:30").Bytes());
}

} // namespace

// Each test that shows a picture sizes a panel, hands it a record and then reads the public
// widgets and Picture. Decoding is done off the GUI thread and reported through the event loop, so
// a test has to wait, by Settled() or on FinalPictureShown, before it looks at the final picture;
// the rows and the thumbnail or film symbol can be read at once. The default locale is shared by
// all the tests, and the date texts they expect depend on it.
class TPreviewPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void FitRectMatchesTheWorkedExamples_data();
    void FitRectMatchesTheWorkedExamples();
    void PreviewIsFittedAndReducedDecodeKeepsFullSize();
    void UnknownOrBrokenFilesShowWhyThereIsNoPreview_data();
    void UnknownOrBrokenFilesShowWhyThereIsNoPreview();
    void BitmapsAndIconsLoadThroughQtWithAnyCaseOfExtension();
    void RawAndHeifPhotosShowTheirPictureAtThePanelsSize_data();
    void RawAndHeifPhotosShowTheirPictureAtThePanelsSize();
    void HeifShowsItsThumbnailWhenLargeEnoughElseThePhotoReduced_data();
    void HeifShowsItsThumbnailWhenLargeEnoughElseThePhotoReduced();
    void OlderPhoneVideosShowTheirFrame_data();
    void OlderPhoneVideosShowTheirFrame();
    void GrowingThePanelDecodesAFinerCopy();
    void ThumbnailPaintsFirstThenTheSamePictureAsWithout();
    void OnlyTheLatestClicksDecodeReplacesTheThumbnail();
    void VideoShowsItsPosterOrAFilmSymbolAndItsOwnRows();
    void ClearedPreviewIgnoresResizesUntilTheNextLoad();
    void ToggleHidesAndShowsTheListViews();
    void ExifRowsDependOnTheShootingDate();
    void ExposureRowsSayWhatTheCameraDid_data();
    void ExposureRowsSayWhatTheCameraDid();
    void InfoTipIsNameThenValue();
    void DatesFollowTheInterfaceLanguage_data();
    void DatesFollowTheInterfaceLanguage();
    void DateSourceRowFollowsTheListsSettings();
    void RecordsTheListReleasesAreForgotten_data();
    void RecordsTheListReleasesAreForgotten();
};

// The window's dates in the interface's language, as the program sets it at start.
void TPreviewPanelTest::initTestCase()
{
    // A test that changes the default locale has to put this one back, as later tests expect dates
    // such as 2008/9/11.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void TPreviewPanelTest::FitRectMatchesTheWorkedExamples_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRect>("place");
    // The smaller ratio wins: 240 / 1600 = 0.15 and 141 / 1200 = 0.1175, so the height fills the
    // panel, the width is 1600 * 0.1175 = 188, and (240 - 188) / 2 = 26 is left on either side.
    QTest::newRow("1600x1200 reduced") << QSize(1600, 1200) << QSize(240, 141) << QRect(26, 0, 188, 141);
    // Small pictures are enlarged: 240 / 100 = 2.4 is less than 141 / 50 = 2.82, giving 240 x 120.
    // The spare height of 21 halves to 10.5, and the top is cut to 10.
    QTest::newRow("100x50 enlarged") << QSize(100, 50) << QSize(240, 141) << QRect(0, 10, 240, 120);
    // The ratio 0.5 makes the height 50.5. A half goes to the even neighbour, 50, where rounding
    // halves up would give 51. The next row makes 51.5 into 52, which cutting the fraction off
    // would not.
    QTest::newRow("50.5 rounds down to even") << QSize(200, 101) << QSize(100, 141) << QRect(0, 45, 100, 50);
    QTest::newRow("51.5 rounds up to even") << QSize(200, 103) << QSize(100, 141) << QRect(0, 44, 100, 52);
    // Both ratios are 0.5, so either one gives the same rectangle, with no margin.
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
    // The extension is in capitals on purpose: the choice of decoder must not depend on its case.
    const TFileInfo record = MakeRecord(folder.Write("big.JPG", EncodeGradientJpeg(1600, 1200)));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    // Connected before the record is shown, so that the one message expected below is not missed.
    QSignalSpy status(&panel, &TPreviewPanel::StatusText);

    panel.ShowItemDetails(&record);
    QVERIFY(Settled(panel));

    QCOMPARE(status.count(), 1);
    // The signal carries a section number and then the text; at(0).at(1) is the text of the first
    // message.
    QCOMPARE(status.at(0).at(1).toString(), QString::fromStdString(record.FullPath()));
    QCOMPARE(panel.ShownState(), 0);
    QCOMPARE(panel.Image1->geometry(), QRect(26, 0, 188, 141));
    // Width() and Height() keep the photo's own size, which the fitting and the size rows use,
    // while Image() holds only the reduced decode. An eighth of each side would be 200 x 150,
    // narrower than the panel's 240, so a quarter is the smallest that will do.
    QCOMPARE(panel.Picture.Width(), 1600);
    QCOMPARE(panel.Picture.Height(), 1200);
    // A copy no smaller than the panel: a quarter of each side.
    QCOMPARE(panel.Picture.Image().size(), QSize(400, 300));
    QCOMPARE(panel.Image1->pixmap().size(), QSize(400, 300));
    // mid(1) leaves out the file date, the first row. The height comes before the width.
    QCOMPARE(Column(panel.lvExif, 2).mid(1), (QStringList{"1200", "1600"}));
}

void TPreviewPanelTest::UnknownOrBrokenFilesShowWhyThereIsNoPreview_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: the file is not written
    QTest::addColumn<QString>("reason");
    // A sound JPEG, so the first two rows can fail only through the name they are given.
    const QByteArray jpeg = QByteArray::fromStdString(EncodeGradientJpeg(16, 16));
    const QByteArray tiff = QByteArray::fromStdString(PhotoContainers::TiffAtStart(JpegBuilder().Model("x")));
    QTest::newRow(".jpe is not decoded") << "listed.jpe" << jpeg << "未知的图片文件扩展名 (.jpe)";
    QTest::newRow("no extension") << "noext" << jpeg << "未知的图片文件扩展名 ()";
    // The extension picks the JPEG decoder whatever the bytes begin with, so the reason speaks of
    // a damaged JPEG and not of an unknown type.
    QTest::newRow("damaged jpeg") << "broken.jpg" << QByteArray("GIF89a not a jpeg at all")
                                  << "JPEG 文件已损坏，无法解码";
    // Not handed to libheif, whose message would be "No 'ftyp' box".
    QTest::newRow("DNG without a preview") << "raw.dng" << tiff << "RAW 文件中没有内嵌的预览图";
    // Same bytes as the DNG under other names: these extensions too have to end in the reason
    // about the missing preview.
    QTest::newRow("CR2 without a preview") << "raw.CR2" << tiff << "RAW 文件中没有内嵌的预览图";
    QTest::newRow("TIFF without a preview") << "scan.tif" << tiff << "RAW 文件中没有内嵌的预览图";
    QTest::newRow("damaged HEIF") << "photo.heic"
                                  << QByteArray::fromStdString(PhotoContainers::Heif(JpegBuilder().Tiff()))
                                  << "HEIF 文件已损坏，或使用了无法解码的编码";
    // A default QByteArray is null, not merely empty, and the test tells the two apart by
    // isNull().
    QTest::newRow("file gone") << "gone.jpg" << QByteArray() << "文件不存在或无法读取";
}

void TPreviewPanelTest::UnknownOrBrokenFilesShowWhyThereIsNoPreview()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TempFolder folder;
    const TFileInfo good = MakeRecord(folder.Write("good.jpg", EncodeGradientJpeg(100, 50)));
    // For the missing file the path is put together but nothing is written. The name is appended
    // straight to Dir(), which ends in a slash.
    const TFileInfo bad = MakeRecord(bytes.isNull() ? folder.Dir() + name.toStdString()
                                                    : folder.Write(name.toStdString(), bytes.toStdString()));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    // A good photo goes first, so that a picture, geometry or size row left over from it would be
    // noticed after the bad one.
    panel.ShowItemDetails(&good);
    QVERIFY(Settled(panel));
    // Made only after the good photo has settled; at(0) below is therefore the bad file's message.
    QSignalSpy status(&panel, &TPreviewPanel::StatusText);

    panel.ShowItemDetails(&bad);
    QVERIFY(Settled(panel));

    // No box: the symbol and the reason take the picture's place, and nothing of the photo
    // shown before is left in the preview or in the size rows.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(!panel.NoPreview->isHidden());
    // The replacement covers the whole panel area, not the rectangle the last photo was fitted to.
    QCOMPARE(panel.NoPreview->geometry(), panel.pnThumb->rect());
    QVERIFY(panel.Image1->isHidden());
    QCOMPARE(panel.lbNoPreview->text(), QStringLiteral("无法预览\n") + reason);
    // A failed load empties the panel's picture, unlike clearing the preview with a null record,
    // which keeps it.
    QCOMPARE(panel.Picture.Width(), 0);
    QCOMPARE(status.at(0).at(1).toString(), QString::fromStdString(bad.FullPath()));
    // A null QString equals an empty one, so this holds for a missing row as well as for one with
    // no text.
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("高度")), QString());
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("宽")), QString());

    // The next photo that decodes takes the place again.
    panel.ShowItemDetails(&good);
    QVERIFY(Settled(panel));
    QVERIFY(panel.NoPreview->isHidden());
    QVERIFY(!panel.Image1->isHidden());
    // 100 x 50 is enlarged by 2.4 to 240 x 120, the same place as in the worked examples, so
    // nothing of the failure stays in the layout.
    QCOMPARE(panel.Image1->geometry(), QRect(0, 10, 240, 120));
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("宽")), QStringLiteral("100"));
}

void TPreviewPanelTest::RawAndHeifPhotosShowTheirPictureAtThePanelsSize_data()
{
    using namespace PhotoContainers;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decoded");
    // The two pictures differ in size so that the choice shows: taking the thumbnail would report
    // a full width of 160, not 1600.
    const std::string preview = EncodeGradientJpeg(1600, 1200);
    // The TIFF below places its blocks at fixed offsets: the sub-directory at 512, this thumbnail
    // at 1024 and the preview at 65536. The directory entries name the same offsets, and a block
    // must end before the next begins, so a larger thumbnail may mean moving the preview.
    const std::string thumbnail = EncodeGradientJpeg(160, 120);
    // IFD0 points at the thumbnail, its sub-directory at the large preview.
    const std::string tiff = TiffAtStart(
        JpegBuilder()
            .Ifd0(0x0201, TiffValue::Long(1024))
            .Ifd0(0x0202, TiffValue::Long(std::uint32_t(thumbnail.size())))
            .Ifd0(0x014A, TiffValue::Long(512)),
        TiffMagic::Tiff,
        {{512, Directory(JpegBuilder::ByteOrder::Little,
                         {{0x0103, 7}, {0x0106, 6}, {0x0111, 65536}, {0x0117, std::uint32_t(preview.size())}})},
         {1024, thumbnail},
         {65536, preview}});
    // A copy no smaller than the panel: a quarter of each side.
    QTest::newRow("largest preview of a TIFF RAW") << "a.NEF" << QByteArray::fromStdString(tiff) << QSize(400, 300);
    QTest::newRow("RAF") << "b.raf" << QByteArray::fromStdString(Raf(preview)) << QSize(400, 300);
    // The container is given two plain TIFF blocks beside the preview, so the picture can come
    // only from the preview box.
    QTest::newRow("CR3 preview box") << "c.CR3"
                                     << QByteArray::fromStdString(
                                            Cr3(JpegBuilder().Tiff(), JpegBuilder().Tiff(), preview))
                                     << QSize(400, 300);
    // Empty when libheif has no encoder; the row is then left out and the RAW rows still run. The
    // size expected follows from the larger ratio, 240 / 800 = 0.3 against 141 / 600 = 0.235,
    // which makes 240 x 180 and covers the panel both ways.
    const std::string heif = EncodeHeif(800, 600);
    if (!heif.empty()) // scaled to the smallest copy that covers the panel
        QTest::newRow("HEIF through libheif") << "d.Heic" << QByteArray::fromStdString(heif) << QSize(240, 180);
}

void TPreviewPanelTest::RawAndHeifPhotosShowTheirPictureAtThePanelsSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decoded);
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write(name.toStdString(), bytes.toStdString()));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);

    panel.ShowItemDetails(&record);
    QVERIFY(Settled(panel));

    QVERIFY(panel.NoPreview->isHidden());
    QCOMPARE(panel.ShownState(), 0);
    QCOMPARE(panel.Picture.Image().size(), decoded);
    // The full width is told from the decoded one: 400 is a quarter of the 1600 wide RAW previews,
    // and any other width stands for the 800 wide HEIF. A new row of another size needs its own
    // expectation.
    QCOMPARE(panel.Picture.Width(), decoded.width() == 400 ? 1600 : 800);
}

void TPreviewPanelTest::HeifShowsItsThumbnailWhenLargeEnoughElseThePhotoReduced_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<bool>("encoderChroma");
    // The photo is 1600 x 1200, its thumbnail 320 x 240.
    QTest::newRow("thumbnail covers the panel") << QSize(240, 141) << QSize(240, 180) << true << false;
    // The 320 wide thumbnail is too small for 640, so the photo itself is reduced by the larger of
    // 640 / 1600 = 0.4 and 400 / 1200 = 0.33, giving 640 x 480.
    QTest::newRow("photo reduced from its planes") << QSize(640, 400) << QSize(640, 480) << false << false;
    // Same sizes as the row before; only the flag handed to EncodeHeif() differs, so the result
    // must not depend on how the planes were coded.
    QTest::newRow("photo coded in the encoder's planes") << QSize(640, 400) << QSize(640, 480) << false << true;
    // Covering this panel would take an enlargement of 1.33. The decoded copy stops at the photo's
    // own size.
    QTest::newRow("panel larger than the photo") << QSize(2000, 1600) << QSize(1600, 1200) << false << false;
}

// The picture is the gradient itself, whichever way it was decoded: red, green and blue where
// they belong (a swapped chroma plane or a wrong range or matrix would show), from the
// thumbnail (its gradient mirrored) only when that is large enough.
void TPreviewPanelTest::HeifShowsItsThumbnailWhenLargeEnoughElseThePhotoReduced()
{
    QFETCH(QSize, panel);
    QFETCH(QSize, decoded);
    QFETCH(bool, thumbnail);
    QFETCH(bool, encoderChroma);
    // One file holds the photo and a mirrored thumbnail 320 wide, so the colours tell which of the
    // two was decoded.
    const std::string heif = EncodeHeif(1600, 1200, {}, 320, encoderChroma);
    if (heif.empty())
        QSKIP("libheif has no encoder here");
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write("IMG_0001.HEIC", heif));
    TPreviewPanel preview;
    preview.pnThumb->resize(panel);

    preview.ShowItemDetails(&record);
    QVERIFY(Settled(preview));

    QVERIFY(preview.NoPreview->isHidden());
    // The size reported is the photo's even when the pixels come from the thumbnail.
    QCOMPARE(QSize(preview.Picture.Width(), preview.Picture.Height()), QSize(1600, 1200));
    const QImage image = preview.Picture.Image();
    QCOMPARE(image.size(), decoded);
    // Samples on the diagonal check both directions together. The middle one reads alike in photo
    // and thumbnail; those near the ends tell them apart.
    for (const double at : {0.1, 0.5, 0.9}) {
        const QColor colour = image.pixelColor(int(at * image.width()), int(at * image.height()));
        const QString where =
            QStringLiteral("at %1: %2 %3 %4").arg(at).arg(colour.red()).arg(colour.green()).arg(colour.blue());
        // Red follows x and green follows y. At 0.1 of a 240 x 180 copy, pixel (24, 18), the photo
        // has red 25 and the mirrored thumbnail 229, both with green 25 and blue 128. The 24 steps
        // allowed absorb the losses of coding and scaling yet stay far below that gap.
        QVERIFY2(qAbs(colour.red() - int((thumbnail ? 1 - at : at) * 255)) <= 24, qPrintable(where));
        QVERIFY2(qAbs(colour.green() - int(at * 255)) <= 24, qPrintable(where));
        QVERIFY2(qAbs(colour.blue() - 128) <= 24, qPrintable(where));
    }
}

void TPreviewPanelTest::BitmapsAndIconsLoadThroughQtWithAnyCaseOfExtension()
{
    TempFolder folder;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(QString::fromStdString(folder.Dir() + "a.BMP"), "bmp"));
    // scaled() ignores the aspect ratio by default, so the icon is exactly 32 x 32.
    QVERIFY(picture.scaled(32, 32).save(QString::fromStdString(folder.Dir() + "b.Ico"), "ico"));
    TPicture loaded;
    QString error;
    QVERIFY2(loaded.LoadFromFile(folder.Dir() + "a.BMP", error), qPrintable(error));
    QCOMPARE(QSize(loaded.Width(), loaded.Height()), QSize(30, 20));
    // The same TPicture is loaded again: a success replaces what it held.
    QVERIFY2(loaded.LoadFromFile(folder.Dir() + "b.Ico", error), qPrintable(error));
    QCOMPARE(QSize(loaded.Width(), loaded.Height()), QSize(32, 32));
    // A JPEG under a bitmap's name is not taken for one: the extension decides the decoder.
    const std::string jpegAsBitmap = folder.Write("c.bmp", EncodeGradientJpeg(8, 8));
    QVERIFY(!loaded.LoadFromFile(jpegAsBitmap, error));
    // A failed load leaves the earlier picture as it was, here still the icon. Emptying it for the
    // preview is the panel's part.
    QCOMPARE(QSize(loaded.Width(), loaded.Height()), QSize(32, 32));
}

void TPreviewPanelTest::VideoShowsItsPosterOrAFilmSymbolAndItsOwnRows()
{
    const std::string mp4 = EncodeVideo(320, 240);
    if (mp4.empty())
        QSKIP("FFmpeg has no MPEG-4 encoder here");
    TempFolder folder;
    // MakeRecord() only splits the path, so the fields an analysis would fill are set by hand, to
    // values the rows below can be compared with.
    TFileInfo record = MakeRecord(folder.Write("clip.MP4", mp4));
    record.Kind = TMediaKind::mkVideo;
    // The flag is the result of the encoding itself, so it is true only if ExifDate really was
    // set.
    record.HasExifDate = TryEncodeDateTime({2019, 7, 1, 21, 5, 9, 0}, record.ExifDate);
    record.DateOrigin = TShotDateOrigin::soMovieHeader;
    record.Make = "Apple";
    record.CameraModel = "iPhone 12";
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    // A failed video also ends with this signal, which is why the test waits on it for both clips.
    QSignalSpy final(&panel, &TPreviewPanel::FinalPictureShown);

    // The film symbol at once; the poster and the stream's rows once decoded off this thread.
    panel.ShowItemDetails(&record);
    QVERIFY(panel.FinalPicturePending());
    // 320 x 180 is the symbol's size, while the clip is 320 x 240, so the two cannot be confused.
    QCOMPARE(panel.Picture.Image().size(), QSize(320, 180));
    // The codec is known only after the stream was opened, so its row has no value while the
    // decode is pending.
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("编码")), QString());
    // wait() sees only signals sent after it is called. None can be lost in between, since the
    // report needs the event loop, which runs again only inside wait().
    QVERIFY(final.wait(10000));
    QVERIFY(panel.NoPreview->isHidden());
    QCOMPARE(panel.ShownState(), 0);
    // The smallest copy that covers the panel, of the gradient: dark on the left.
    QCOMPARE(panel.Picture.Image().size(), QSize(240, 180));
    QCOMPARE(QSize(panel.Picture.Width(), panel.Picture.Height()), QSize(320, 240));
    // Compares a pixel near the left edge with one near the right, half way down the 180 rows. The
    // margin of 100 grey levels rules out the flat picture of a wrong decode.
    QVERIFY(qGray(panel.Picture.Image().pixel(10, 90)) + 100 < qGray(panel.Picture.Image().pixel(230, 90)));
    // One row says where the date was read.
    QCOMPARE(Column(panel.lvExif, 1), (QStringList{"拍摄日期", "时长", "画面尺寸", "帧率", "编码", "制造商", "相机型号",
                                                   "文件日期", "日期来源"}));
    QCOMPARE(Column(panel.lvExif, 2), (QStringList{"2019/7/1 21:05:09", "0:00", "320 × 240", "25.00 帧/秒", "mpeg4",
                                                   "Apple", "iPhone 12", "", "文件头的 UTC 时间，换算为本机时区"}));
    // In the work list, the same one row says it with the date the name takes.
    TFileInfoList list;
    // From here the list, too, can say where the date comes from. The record is not in the list;
    // being pending is enough for the row.
    panel.SetFileList(&list);
    record.Status = TFileStatus::fsPending;
    panel.ShowExifInfo(&record);
    // The video's own row and the list's row share this name, and the pair must not appear
    // together.
    QCOMPARE(Column(panel.lvExif, 1).count(QStringLiteral("日期来源")), 1);
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("日期来源")),
             QStringLiteral("文件头的 UTC 时间，换算为本机时区 2019/7/1 21:05:09"));
    // Detached, so that the rows of the broken clip are made without the list.
    panel.SetFileList(nullptr);

    // A file that cannot be decoded shows the film symbol, without an error box.
    TFileInfo broken = MakeRecord(folder.Write("broken.mov", "not a movie at all"));
    broken.Kind = TMediaKind::mkVideo;
    panel.ShowItemDetails(&broken);
    // The decode fails, yet the signal still comes, so a caller waiting for the final picture is
    // not left hanging.
    QVERIFY(final.wait(10000));
    QVERIFY(panel.NoPreview->isHidden());
    QCOMPARE(panel.ShownState(), 0);
    QVERIFY(!panel.Picture.Image().isNull());
    // The size of the film symbol again: the poster of the clip before must not stay.
    QCOMPARE(panel.Picture.Image().size(), QSize(320, 180));
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("编码")), QString());
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("拍摄日期")), QString());
}

void TPreviewPanelTest::OlderPhoneVideosShowTheirFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const std::string h263 = EncodeVideoAs("h263", "3gp", 176, 144);
    // An empty string means that this FFmpeg could not make the clip; only that row is dropped,
    // and the others still run.
    if (!h263.empty())
        QTest::newRow("H.263 in .3gp") << "clip.3gp" << QByteArray::fromStdString(h263);
    const std::string visual = EncodeVideoAs("mpeg4", "mp4", 320, 240, 2, 12);
    if (!visual.empty())
        QTest::newRow("MPEG-4 Visual with B-frames") << "clip.mp4" << QByteArray::fromStdString(visual);
    const std::string mpeg4In3gp = EncodeVideoAs("mpeg4", "3gp", 176, 144, 1, 12);
    if (!mpeg4In3gp.empty())
        QTest::newRow("MPEG-4 Visual in .3gp") << "clip.3GP" << QByteArray::fromStdString(mpeg4In3gp);
    // A skip in the data function skips the whole test. It is needed when no row was added, since
    // the test fetches its data from a row.
    if (h263.empty() && visual.empty())
        QSKIP("FFmpeg has none of these encoders here");
}

// The poster is the gradient the clip holds, dark on the left, as the panel shows it.
void TPreviewPanelTest::OlderPhoneVideosShowTheirFrame()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    TempFolder folder;
    TFileInfo record = MakeRecord(folder.Write(name.toStdString(), bytes.toStdString()));
    record.Kind = TMediaKind::mkVideo;
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    QSignalSpy final(&panel, &TPreviewPanel::FinalPictureShown);

    panel.ShowItemDetails(&record);
    QVERIFY(final.wait(10000));

    QVERIFY(panel.NoPreview->isHidden());
    // Taken from the label's pixmap, not from Picture, so this covers what is on the screen.
    const QImage shown = panel.Image1->pixmap().toImage();
    QVERIFY(!shown.isNull());
    const int y = shown.height() / 2;
    // The samples lie 4 pixels in from either edge, in the middle row, where the gradient's ends
    // differ most.
    QVERIFY2(qGray(shown.pixel(4, y)) + 100 < qGray(shown.pixel(shown.width() - 5, y)),
             qPrintable(
                 QStringLiteral("%1 %2").arg(qGray(shown.pixel(4, y))).arg(qGray(shown.pixel(shown.width() - 5, y)))));
    // The film symbol would also hide the no-preview box. A codec name shows that the stream was
    // really read.
    QVERIFY(!ExifValue(panel.lvExif, QStringLiteral("编码")).isEmpty());
}

void TPreviewPanelTest::GrowingThePanelDecodesAFinerCopy()
{
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write("big.jpg", EncodeGradientJpeg(1600, 1200)));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    // ShowPreview() loads the picture only; the rows play no part in this test.
    panel.ShowPreview(&record);
    QVERIFY(Settled(panel));
    QCOMPARE(panel.Picture.Image().width(), 400);

    panel.pnThumb->resize(800, 600);
    // Resizing alone is not relied on: FitPreview() is called by hand, finds the 400 x 300 copy
    // too small for 800 x 600 and has a finer one decoded. The panel must therefore settle a
    // second time.
    panel.FitPreview();
    QVERIFY(Settled(panel));

    QCOMPARE(panel.Image1->geometry(), QRect(0, 0, 800, 600));
    // Half of each side covers the new panel exactly, so the full 1600 x 1200 is not needed.
    QCOMPARE(panel.Picture.Image().size(), QSize(800, 600));
    QCOMPARE(panel.Image1->pixmap().size(), QSize(800, 600));
    QCOMPARE(panel.Picture.Width(), 1600);
}

void TPreviewPanelTest::ThumbnailPaintsFirstThenTheSamePictureAsWithout()
{
    TempFolder folder;
    // A 3:2 photo with a 4:3 thumbnail, as cameras pad it.
    const std::string photo = EncodeGradientJpeg(1800, 1200);
    // The same photo without a thumbnail, as the measure for the final picture.
    const TFileInfo plain = MakeRecord(folder.Write("plain.jpg", photo));
    const TFileInfo record =
        MakeRecord(folder.Write("thumb.jpg", WithExifThumbnail(photo, EncodeGradientJpeg(160, 120))));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    QSignalSpy final(&panel, &TPreviewPanel::FinalPictureShown);

    panel.ShowItemDetails(&record);

    QVERIFY(panel.FinalPicturePending());
    // The thumbnail is cut to the photo's shape before it is shown: 160 * 1200 / 1800 = 106.7, so
    // 107 of its 120 rows stay and the padding goes.
    QCOMPARE(panel.Picture.Image().size(), QSize(160, 107));
    // The photo's real size is known before its decode ends, so the size rows and the fitting are
    // already final.
    QCOMPARE(QSize(panel.Picture.Width(), panel.Picture.Height()), QSize(1800, 1200));
    QCOMPARE(Column(panel.lvExif, 2).mid(1), (QStringList{"1200", "1800"}));
    // Kept for the comparison below: replacing the thumbnail must not make the picture jump.
    const QRect fitted = panel.Image1->geometry();

    QVERIFY(final.wait(10000));
    QVERIFY(!panel.FinalPicturePending());
    QVERIFY(panel.NoPreview->isHidden());
    TPreviewPanel without;
    // Both panels need the same size, because the size decides how far a photo is reduced.
    without.pnThumb->resize(240, 141);
    without.ShowItemDetails(&plain);
    QVERIFY(Settled(without));
    QVERIFY(!without.FinalPicturePending());
    // Compared pixel by pixel: no trace of the thumbnail may stay in the final picture.
    QCOMPARE(panel.Picture.Image(), without.Picture.Image());
    QCOMPARE(panel.Image1->geometry(), fitted);
    QCOMPARE(panel.Image1->pixmap().size(), without.Picture.Image().size());
}

void TPreviewPanelTest::OnlyTheLatestClicksDecodeReplacesTheThumbnail()
{
    TempFolder folder;
    // Both files carry the same thumbnail, so only the full sizes, 1600 x 1200 and 800 x 600, tell
    // the two apart.
    const std::string thumbnail = EncodeGradientJpeg(160, 120);
    const TFileInfo first =
        MakeRecord(folder.Write("a.jpg", WithExifThumbnail(EncodeGradientJpeg(1600, 1200), thumbnail)));
    const TFileInfo second =
        MakeRecord(folder.Write("b.jpg", WithExifThumbnail(EncodeGradientJpeg(800, 600), thumbnail)));
    {
        // Destroyed with its decode in flight: the decode's report must not reach it.
        TPreviewPanel gone;
        gone.ShowItemDetails(&first);
        // Makes sure that a decode is still under way when the panel is destroyed at the end of
        // the block; otherwise the block would test nothing.
        QVERIFY(gone.FinalPicturePending());
    }
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    QSignalSpy final(&panel, &TPreviewPanel::FinalPictureShown);

    panel.ShowItemDetails(&first);
    // No events are handled between the two calls, so the first decode cannot have reported yet.
    panel.ShowItemDetails(&second);

    // The first click's decode, cancelled or finished, is dropped without a report.
    QVERIFY(final.wait(10000));
    // One signal for two clicks: a second would mean that the overtaken decode had reported as
    // well.
    QCOMPARE(final.count(), 1);
    QCOMPARE(QSize(panel.Picture.Width(), panel.Picture.Height()), QSize(800, 600));
    // Reduced in eighths: 2/8 would be 200 x 150, narrower than 240, so 3/8 it is, 300 x 225.
    QCOMPARE(panel.Picture.Image().size(), QSize(300, 225));
    // Clearing the preview drops a decode as well.
    panel.ShowItemDetails(&first);
    panel.ShowItemDetails(nullptr);
    // Read straight after the clearing: the pending state has to end at once, not when the dropped
    // decode finishes.
    QVERIFY(!panel.FinalPicturePending());
}

void TPreviewPanelTest::ClearedPreviewIgnoresResizesUntilTheNextLoad()
{
    TempFolder folder;
    const TFileInfo record = MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50)));
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    panel.ShowItemDetails(&record);
    QVERIFY(Settled(panel));
    QSignalSpy status(&panel, &TPreviewPanel::StatusText);

    panel.ShowItemDetails(nullptr);

    // Clearing empties both status sections, 0 and 1, with one message each. The spy was made
    // after the load, so neither comes from it.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0), (QList<QVariant>{0, QString()}));
    QCOMPARE(status.at(1), (QList<QVariant>{1, QString()}));
    // With nothing shown the state is -1; 0 stands for a picture in place.
    QCOMPARE(panel.ShownState(), -1);
    QVERIFY(panel.Image1->pixmap().isNull());
    QCOMPARE(panel.lvExif->rowCount(), 0);
    QCOMPARE(panel.Picture.Width(), 100); // clearing the preview keeps the picture
    panel.pnThumb->resize(100, 141);
    panel.FitPreview();
    // A new fitting would give 100 x 50 in the narrower panel. The old rectangle shows that
    // FitPreview() did nothing, though Picture still holds a photo it could have fitted.
    QCOMPARE(panel.Image1->geometry(), QRect(0, 10, 240, 120));
    QVERIFY(panel.Image1->pixmap().isNull());
}

void TPreviewPanelTest::ToggleHidesAndShowsTheListViews()
{
    QWidget window;
    // The window is the parent of both widgets and deletes them, so there is no delete here.
    QWidget *lv = new QWidget(&window);
    TPreviewPanel *panel = new TPreviewPanel(&window);
    panel->SetFileListView(lv);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The double click is tried on the panel area first and on the picture next: both have to
    // switch the layout, since the picture covers part of the area.
    QTest::mouseDClick(panel->pnThumb, Qt::LeftButton);
    QCOMPARE(panel->LayoutState(), 1);
    QVERIFY(lv->isHidden());
    QVERIFY(panel->lvExif->isHidden());
    QTest::mouseDClick(panel->Image1, Qt::LeftButton);
    QCOMPARE(panel->LayoutState(), 0);
    // isHidden() tells whether the widget itself was hidden, whatever its parents' state.
    QVERIFY(!lv->isHidden());
    QVERIFY(!panel->lvExif->isHidden());
}

void TPreviewPanelTest::ExifRowsDependOnTheShootingDate()
{
    TempFolder folder;
    TFileInfo record = MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50)));
    record.HasFileDate = TryEncodeDateTime({2008, 9, 11, 13, 45, 30, 0}, record.FileDate);
    TPreviewPanel panel;
    panel.pnThumb->resize(240, 141);
    const QString fileDate = QStringLiteral("2008/9/11");

    panel.ShowItemDetails(&record);
    QVERIFY(Settled(panel));
    // Without a shooting date the camera rows are left out altogether, not shown empty.
    QCOMPARE(Column(panel.lvExif, 1), (QStringList{"文件日期", "高度", "宽"}));
    QCOMPARE(Column(panel.lvExif, 2), (QStringList{fileDate, "50", "100"}));
    // The record's file date holds 13:45:30, but the row shows the day alone.
    QVERIFY(!fileDate.contains(QLatin1String("13")));

    // This flag alone opens the camera rows; ExifDate itself is not set in this test.
    record.HasExifDate = true;
    record.CameraModel = "Canon EOS 5D";
    record.ISO = "100";
    record.Aperture = "F5.6";
    record.ExposureTime = "1/125";
    record.ShutterSpeed = "1/125";
    record.Flash = 0x19; // fired, in the automatic mode
    record.OriginalDate = "2008:09:11 13:45:30";
    record.DigitizedDate = "2008:09:11 13:45:31";
    record.Software = "Ver.1.00";
    panel.ShowItemDetails(&record);
    QVERIFY(Settled(panel));
    QCOMPARE(Column(panel.lvExif, 1), (QStringList{"相机型号", "ISO", "光圈值", "曝光时间", "快门速度", "闪光灯",
                                                   "原始日期", "拍摄日期", "软件版本", "文件日期", "高度", "宽"}));
    // The two EXIF dates are turned from their colon form into the locale's form with the time.
    // They differ by a second, so that swapped rows would be noticed.
    QCOMPARE(Column(panel.lvExif, 2),
             (QStringList{"Canon EOS 5D", "100", "F5.6", "1/125", "1/125", "闪光", "2008/9/11 13:45:30",
                          "2008/9/11 13:45:31", "Ver.1.00", fileDate, "50", "100"}));
    // A date text that is no date is shown as it stands.
    record.OriginalDate = "2008:13:45";
    // ShowExifInfo() makes the rows again from the changed record without loading the picture a
    // second time.
    panel.ShowExifInfo(&record);
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("原始日期")), QStringLiteral("2008:13:45"));
    record.Flash = 0;
    panel.ShowExifInfo(&record);
    // Row 5, counted from 0, is the flash. A flash value of 0 still has its row and says that it
    // did not fire.
    QCOMPARE(panel.lvExif->item(5, 2)->text(), QStringLiteral("未闪光"));
    QCOMPARE(panel.lvExif->item(0, 0)->text(), QString());

    // A file date outside the years one is kept for is not shown as some other date.
    record.HasFileDate = false;
    // The row stays and its text is empty. A value of 0 must not be turned into a date when
    // HasFileDate is false.
    record.FileDate = 0;
    panel.ShowExifInfo(&record);
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("文件日期")), QStringLiteral(""));
}

void TPreviewPanelTest::ExposureRowsSayWhatTheCameraDid_data()
{
    QTest::addColumn<QByteArray>("photo");
    QTest::addColumn<QString>("aperture");
    QTest::addColumn<QString>("shutter");
    QTest::addColumn<QString>("flash");

    // The f-number, not the APEX value 5.63; the exposure time, not the APEX shutter speed
    // rounded to 1/128; code 16 says the flash was off.
    QTest::newRow("FNumber and ExposureTime before the APEX values, flash 16 off")
        << DatedPhoto(JpegBuilder()
                          .Exif(ExifTag::FNumber, TiffValue::Rational(71, 10))
                          .ApertureValue(563, 100)
                          .ExposureTime(1, 166)
                          .ShutterSpeedValue(7, 1)
                          .Flash(16))
        << "F7.1"
        << "1/166 秒"
        << "未闪光";
    // 2^(5.63 / 2) = 7.04; 2^7.375 = 166.0, not 2^7.
    QTest::newRow("APEX values alone, flash 0")
        << DatedPhoto(JpegBuilder().ApertureValue(563, 100).ShutterSpeedValue(7375, 1000).Flash(0)) << "F7.0"
        << "1/166 秒"
        << "未闪光";
    // From one second up the time is written in seconds, not as a fraction: 2/1 gives 2.
    QTest::newRow("seconds from ExposureTime, flash 1 fired")
        << DatedPhoto(JpegBuilder().Exif(ExifTag::FNumber, TiffValue::Rational(28, 10)).ExposureTime(2, 1).Flash(1))
        << "F2.8"
        << "2 秒"
        << "闪光";
    // 0.5 is written as a decimal, not as 1/2. Code 24 is even, and the lowest bit is what says
    // that the flash fired.
    QTest::newRow("half a second, flash 24 automatic and off")
        << DatedPhoto(JpegBuilder().Exif(ExifTag::FNumber, TiffValue::Rational(4, 1)).ExposureTime(1, 2).Flash(24))
        << "F4.0"
        << "0.5 秒"
        << "未闪光";
    // 1000000 / 16667 = 59.999, which becomes 1/60. The aperture is 2^(6 / 2) = 8. Code 25 has its
    // lowest bit set: fired.
    QTest::newRow("microseconds round to the nearest fraction, flash 25 automatic and fired")
        << DatedPhoto(JpegBuilder().ApertureValue(6, 1).ExposureTime(16667, 1000000).Flash(25)) << "F8.0"
        << "1/60 秒"
        << "闪光";
    // 2^1.5 = 2.83 seconds; no aperture in the file.
    QTest::newRow("negative APEX shutter speed, no aperture")
        << DatedPhoto(JpegBuilder().ShutterSpeedValue(-3, 2)) << ""
        << "2.8 秒"
        << "未闪光";
    // A zero is no measurement, so the APEX values are used: 2^(4 / 2) = 4 and 1 / 2^8 = 1/256.
    // The file has no flash tag, which reads as not fired.
    QTest::newRow("zero FNumber and ExposureTime give way to the APEX values")
        << DatedPhoto(JpegBuilder()
                          .Exif(ExifTag::FNumber, TiffValue::Rational(0, 1))
                          .ApertureValue(4, 1)
                          .ExposureTime(0, 1)
                          .ShutterSpeedValue(8, 1))
        << "F4.0"
        << "1/256 秒"
        << "未闪光";
}

// The three rows on files as a camera writes them, through the analysis that lists them.
void TPreviewPanelTest::ExposureRowsSayWhatTheCameraDid()
{
    QFETCH(QByteArray, photo);
    QFETCH(QString, aperture);
    QFETCH(QString, shutter);
    QFETCH(QString, flash);
    TempFolder folder;
    const std::string path = folder.Write("photo.jpg", photo.toStdString());
    TRecordBuilder builder;
    std::unique_ptr<TFileInfo> record;
    QCOMPARE(builder.Build(path, record), 1);
    // The pointer is tested before it is read. The date has to be there too, or the rows compared
    // below would be missing.
    QVERIFY(record && record->HasExifDate);

    TPreviewPanel panel;
    // Only the rows are made; the picture in the file is not decoded, so there is nothing to wait
    // for.
    panel.ShowExifInfo(record.get());

    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("光圈值")), aperture);
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("快门速度")), shutter);
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("闪光灯")), flash);
}

void TPreviewPanelTest::DatesFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("fileDate");
    QTest::addColumn<QString>("shot");
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << "2026/12/17"
                             << "2026/12/17 09:05:03";
    // The English short form has a two-digit year and a 12-hour clock, so a date written in a
    // fixed form fails in one of the two rows.
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/17/26"
                             << "12/17/26 9:05:03 AM";
}

// The file date, the shooting dates and the date source in one form, the interface's, whatever
// the system's language.
void TPreviewPanelTest::DatesFollowTheInterfaceLanguage()
{
    QFETCH(QLocale, language);
    QFETCH(QString, fileDate);
    QFETCH(QString, shot);
    TFileInfoList list;
    auto made = std::make_unique<TFileInfo>();
    made->IsValid = true;
    made->Status = TFileStatus::fsPending;
    made->HasExifDate = true;
    made->OriginalDate = "2026:12:17 09:05:03";
    TryEncodeDateTime({2026, 12, 17, 9, 5, 3, 0}, made->ExifDate);
    made->HasFileDate = TryEncodeDateTime({2026, 12, 17, 10, 0, 0, 0}, made->FileDate);
    // The list takes the record over; the pointer stays good only as long as the list keeps the
    // record.
    const TFileInfo *record = list.AddRecord(std::move(made));
    TPreviewPanel panel;
    panel.SetFileList(&list);
    QLocale::setDefault(language);
    panel.ShowExifInfo(record);
    // Put back before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the English form to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("文件日期")), fileDate);
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("原始日期")), shot);
    // The source row is a phrase followed by the date in the same form as the row of the original
    // date.
    QCOMPARE(ExifValue(panel.lvExif, QStringLiteral("日期来源")), QStringLiteral("EXIF 拍摄时间 ") + shot);
}

void TPreviewPanelTest::InfoTipIsNameThenValue()
{
    TFileInfo record;
    record.IsValid = true;
    record.HasExifDate = true;
    record.ISO = "100";
    TPreviewPanel panel;
    panel.ShowExifInfo(&record);
    // ISO is row 1 although the camera model before it has no value: with a shooting date the
    // camera rows keep their places even when empty. Name and value are joined by a full-width
    // colon.
    QCOMPARE(panel.lvExifInfoTip(1), QStringLiteral("ISO：100"));
    // Row -1 and the row just past the last must give an empty tip, not a read of a missing cell.
    QCOMPARE(panel.lvExifInfoTip(-1), QString());
    QCOMPARE(panel.lvExifInfoTip(panel.lvExif->rowCount()), QString());
}

// The row says where the date of a record not done comes from, and is made again when a
// setting of the list changes it. A done record's name is made: it has no such row.
void TPreviewPanelTest::DateSourceRowFollowsTheListsSettings()
{
    TempFolder folder;
    TFileInfoList list;
    auto shot = std::make_unique<TFileInfo>(MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50))));
    shot->Status = TFileStatus::fsPending;
    shot->HasExifDate = true;
    // A shot of 1985 is dated earlier than the panel finds believable, so the text begins by
    // calling the date doubtful.
    TryEncodeDateTime({1985, 6, 1, 12, 0, 0, 0}, shot->ExifDate);
    TFileInfo *record = list.AddRecord(std::move(shot));
    TPreviewPanel panel;
    panel.SetFileList(&list);

    panel.ShowItemDetails(record);
    // Read without waiting for the decode, as height and width are known at once. The nine camera
    // rows come first, which puts the file date at 9 and the date source at 10.
    QCOMPARE(Column(panel.lvExif, 1).mid(9), (QStringList{"文件日期", "日期来源", "高度", "宽"}));
    QCOMPARE(panel.lvExif->item(10, 2)->text(), QStringLiteral("日期可疑：EXIF 拍摄时间 1985/6/1 12:00:00"));
    QCOMPARE(panel.lvExifInfoTip(10), QStringLiteral("日期来源：日期可疑：EXIF 拍摄时间 1985/6/1 12:00:00"));

    TTimeShiftTable shifts;
    // One day and 30 seconds back: 1985/6/1 12:00:00 becomes 1985/5/31 11:59:30, and the
    // correction is written as -1 00:00:30. Crossing the month's start checks that the whole date
    // is shifted, not the time alone.
    shifts.SetForAll(-(24 * 3600 + 30));
    list.SetTimeShifts(shifts);
    // The rows are made again from the record still shown; nothing is loaded.
    panel.RefreshExifInfo();
    QCOMPARE(panel.lvExif->item(10, 2)->text(),
             QStringLiteral("日期可疑：EXIF 拍摄时间，校正 -1 00:00:30 后 1985/5/31 11:59:30"));

    // Changed in place through the pointer from AddRecord(), so the refresh sees the new status in
    // the same record.
    record->Status = TFileStatus::fsDone;
    panel.RefreshExifInfo();
    QVERIFY(!Column(panel.lvExif, 1).contains(QStringLiteral("日期来源")));
}

// The panel follows the list it is given: a record the list releases, one at a time, in a
// clear or at the list's end, is not referred to any more, and a list gone before the panel is
// not read. Whichever of the two goes first, neither is left pointing at the other (checked
// under AddressSanitizer too).
void TPreviewPanelTest::RecordsTheListReleasesAreForgotten_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("removed") << "remove";
    QTest::newRow("removed with others") << "remove many";
    QTest::newRow("cleared") << "clear";
    QTest::newRow("list ends before the panel") << "end list";
    QTest::newRow("panel ends before the list") << "end panel";
}

void TPreviewPanelTest::RecordsTheListReleasesAreForgotten()
{
    QFETCH(QString, release);
    TempFolder folder;
    auto list = std::make_unique<TFileInfoList>();
    auto made = std::make_unique<TFileInfo>(MakeRecord(folder.Write("a.jpg", EncodeGradientJpeg(100, 50))));
    made->Status = TFileStatus::fsPending;
    TFileInfo *record = list->AddRecord(std::move(made));
    // Its content is no JPEG, which does not matter: this record is never shown.
    TFileInfo *other = list->AddRecord(std::make_unique<TFileInfo>(MakeRecord(folder.Write("b.jpg", "b"))));
    // Held by pointer, like the list, so that a row can end either of them first.
    auto panel = std::make_unique<TPreviewPanel>();
    panel->SetFileList(list.get());
    panel->ShowItemDetails(record);
    QCOMPARE(panel->ShownItem(), record);
    // Shows that the panel does use the list at this point; without that, the cases below would
    // prove nothing.
    QVERIFY(Column(panel->lvExif, 1).contains(QStringLiteral("日期来源")));

    if (release == "remove") {
        list->RemoveRecord(other);
        // Releasing some other record must leave the shown one in place.
        QCOMPARE(panel->ShownItem(), record);
        list->RemoveRecord(record);
    } else if (release == "remove many") {
        // The shown record is the second of the two, so the panel has to hear of more than the
        // first one released.
        list->RemoveRecords({other, record});
    } else if (release == "clear") {
        list->ClearAll();
    } else if (release == "end list") {
        list.reset();
    } else {
        // The list outlives the panel and then releases its records; it must no longer call the
        // panel that is gone. With no panel left there is nothing more to compare, hence the
        // return.
        panel.reset();
        list->ClearAll();
        return;
    }
    QCOMPARE(panel->ShownItem(), nullptr);
    // With nothing shown the refresh must not reach for the released record.
    panel->RefreshExifInfo();
    // A record of no list: the panel has no list to ask where its date comes from.
    if (release == "end list") {
        TFileInfo stranger = MakeRecord(folder.Write("c.jpg", EncodeGradientJpeg(100, 50)));
        // Pending, like the first record, so the row is missing only because there is no list.
        stranger.Status = TFileStatus::fsPending;
        panel->ShowItemDetails(&stranger);
        QVERIFY(!Column(panel->lvExif, 1).contains(QStringLiteral("日期来源")));
    }
}

// QTEST_MAIN creates the QApplication that widgets and pixmaps need before the first test runs.
QTEST_MAIN(TPreviewPanelTest)
#include "PreviewPanel_test.moc"
