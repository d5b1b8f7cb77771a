// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPreviewPanel.h"

#include "ui/CompanionTexts.h"

#include "ui/DateSourceTexts.h"
#include "ui/FailureTexts.h"
#include "ui/Pictures.h"
#include "base/DateTime.h"
#include "core/ExifDateTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

TPreviewPanel::TPreviewPanel(QWidget *parent) : QWidget(parent)
{
    const QString previewHint = tr("双击则最大化、正常模式切换");
    lvExif = new QTableWidget(0, 3);
    lvExif->setHorizontalHeaderLabels({QString(), tr("属性名"), tr("属性信息")});
    lvExif->verticalHeader()->hide();
    // Rows as tight as a report list's, not the taller default of a table.
    lvExif->verticalHeader()->setMinimumSectionSize(1);
    lvExif->verticalHeader()->setDefaultSectionSize(lvExif->fontMetrics().height() + 4);
    lvExif->setShowGrid(true);
    lvExif->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvExif->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvExif->setColumnHidden(0, true);
    lvExif->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvExif->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lvExif->viewport()->installEventFilter(this);
    lvExif->setAccessibleName(tr("EXIF信息"));
    // Tab leaves the panel instead of walking its cells, so that the keyboard gets past it.
    lvExif->setTabKeyNavigation(false);

    pnThumb = new QFrame;
    pnThumb->setFrameShape(QFrame::Box);
    pnThumb->setLineWidth(1);
    pnThumb->setToolTip(previewHint);
    pnThumb->installEventFilter(this);

    // No layout inside pnThumb: FitPreview places Image1 itself.
    Image1 = new QLabel(pnThumb);
    Image1->setScaledContents(true);
    Image1->setToolTip(previewHint);
    Image1->installEventFilter(this);
    Image1->setAccessibleName(tr("照片预览"));

    NoPreview = new QWidget(pnThumb);
    auto *symbol = new QLabel(NoPreview);
    symbol->setPixmap(NoPreviewSymbol(48));
    symbol->setAlignment(Qt::AlignCenter);
    lbNoPreview = new QLabel(NoPreview);
    lbNoPreview->setAlignment(Qt::AlignCenter);
    lbNoPreview->setWordWrap(true);
    auto *noPreviewLayout = new QVBoxLayout(NoPreview);
    noPreviewLayout->addStretch(1);
    noPreviewLayout->addWidget(symbol);
    noPreviewLayout->addWidget(lbNoPreview);
    noPreviewLayout->addStretch(1);
    NoPreview->hide();

    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setHandleWidth(3);
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(lvExif);
    Splitter2->addWidget(pnThumb);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({337, 200});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter2);

    Decoder.setMaxThreadCount(2);
}

TPreviewPanel::~TPreviewPanel()
{
    DropFinalDecode();
    Decoder.waitForDone();
}

void TPreviewPanel::ShowItemDetails(const TFileInfo *record)
{
    ShownRecord = record && record->IsValid ? record : nullptr;
    if (ShownRecord) {
        emit StatusText(0, QString::fromStdString(record->FullPath()));
        // The size rows of the EXIF panel read the picture this load leaves behind.
        ShowPreview(record);
        ShowExifInfo(record);
    } else {
        emit StatusText(0, QString());
        emit StatusText(1, QString());
        ShowPreview(nullptr);
        ShowExifInfo(nullptr);
    }
}

void TPreviewPanel::RefreshExifInfo()
{
    if (ShownRecord)
        ShowExifInfo(ShownRecord);
}

void TPreviewPanel::SetFileList(const TFileInfoList *list)
{
    ListFollowed = list ? list->AddObserver(this) : TObserverRegistration();
    FileList = list;
    ShownRecord = nullptr;
}

void TPreviewPanel::ItemChanged(TFileInfo *record, TListChange change)
{
    if (change == TListChange::lcRemoved && record == ShownRecord)
        ShownRecord = nullptr;
}

QSize TPreviewPanel::DevicePixels(QSize size) const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
}

void TPreviewPanel::ShowPreview(const TFileInfo *record)
{
    DropFinalDecode();
    ShowNoPreview(QString());
    if (!record) {
        Image1->clear();
        ShownImageKey = 0;
        Shown = -1;
        return;
    }
    // Decoded no larger than the preview area needs; FitPreview asks for a finer copy when the
    // area grows.
    const std::string path = record->FullPath();
    const QSize target = DevicePixels(pnThumb->size());
    Shown = 0;
    // A JPEG's EXIF thumbnail (read without libjpeg's work on the photo) or a video's film
    // symbol is painted at once.
    if (Picture.LoadThumbnail(path, target)) {
        FitPreview();
    } else {
        Picture = TPicture();
        Image1->clear();
        ShownImageKey = 0;
    }
    StartFinalDecode(path, target);
}

void TPreviewPanel::DropFinalDecode()
{
    ++Clicks;
    Pending = false;
    // A decode queued for an earlier click that has not started yet is not needed any more.
    Decoder.clear();
}

void TPreviewPanel::ShowNoPreview(const QString &reason)
{
    if (reason.isEmpty()) {
        NoPreview->hide();
        Image1->show();
        return;
    }
    lbNoPreview->setText(tr("无法预览") + u'\n' + reason);
    lbNoPreview->setAccessibleName(lbNoPreview->text());
    NoPreview->setGeometry(pnThumb->rect());
    Image1->hide();
    NoPreview->show();
}

void TPreviewPanel::StartFinalDecode(const std::string &path, QSize target)
{
    Pending = true;
    PendingTarget = target;
    const quint64 click = Clicks;
    Decoder.start([this, path, target, click] {
        // The destructor waits for this thread, so the panel is still there to ask and post to.
        const auto cancelled = [this, click] { return Clicks != click; };
        if (cancelled())
            return;
        auto picture = std::make_shared<TPicture>();
        QString error;
        const bool loaded = picture->LoadFromFile(path, error, target, cancelled);
        QMetaObject::invokeMethod(
            this, [this, click, picture, loaded, error] { FinishFinalDecode(click, picture, loaded, error); },
            Qt::QueuedConnection);
    });
}

void TPreviewPanel::FinishFinalDecode(quint64 click, const std::shared_ptr<TPicture> &picture, bool loaded,
                                      const QString &error)
{
    if (click != Clicks)
        return;
    Pending = false;
    if (loaded) {
        Picture = std::move(*picture);
        FitPreview();
    } else if (Picture.Width() > 0) {
        // The thumbnail, or the coarser copy a finer decode was to replace, stays: it is the
        // same photo.
        Picture.KeepAsFinal();
    } else {
        Picture = TPicture();
        Image1->clear();
        ShownImageKey = 0;
        Shown = -1;
        ShowNoPreview(error);
    }
    // The size rows, and a video's duration, frame size and codec, come with the decode.
    RefreshExifInfo();
    emit FinalPictureShown();
}

QRect TPreviewPanel::FitRect(QSize picture, QSize panel)
{
    const double h = picture.height();
    const double w = picture.width();
    const double ph = panel.height();
    const double pw = panel.width();
    const double scale = h / ph > w / pw ? h / ph : w / pw;
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    const int height = static_cast<int>(std::nearbyint(h / scale));
    const int width = static_cast<int>(std::nearbyint(w / scale));
    return QRect((panel.width() - width) / 2, (panel.height() - height) / 2, width, height);
}

void TPreviewPanel::FitPreview()
{
    if (pnThumb->height() == 0 || pnThumb->width() == 0 || Shown == -1 || Picture.Width() <= 0 || Picture.Height() <= 0)
        return;
    const QRect place = FitRect(QSize(Picture.Width(), Picture.Height()), pnThumb->size());
    Image1->setGeometry(place);
    // A larger area gets a finer copy from the preview's thread; the coarser one is drawn
    // stretched meanwhile.
    const QSize target = DevicePixels(pnThumb->size());
    if (Picture.NeedsFinerDecode(DevicePixels(place.size()))
        && !(Pending && PendingTarget.width() >= target.width() && PendingTarget.height() >= target.height())) {
        DropFinalDecode();
        StartFinalDecode(Picture.SourcePath(), target);
    }
    // The conversion to a pixmap is done once per picture, not at every resize.
    if (Picture.Image().cacheKey() != ShownImageKey) {
        Image1->setPixmap(QPixmap::fromImage(Picture.Image()));
        ShownImageKey = Picture.Image().cacheKey();
    }
}

void TPreviewPanel::TogglePreviewMaximized()
{
    if (Layout == 0) {
        if (FileListView)
            FileListView->hide();
        lvExif->hide();
        Layout = 1;
    } else if (Layout == 1) {
        if (FileListView)
            FileListView->show();
        lvExif->show();
        Layout = 0;
    }
    FitPreview();
}

void TPreviewPanel::AddExifRow(const QString &name, const QString &value)
{
    const int row = lvExif->rowCount();
    lvExif->insertRow(row);
    lvExif->setItem(row, 0, new QTableWidgetItem(QString()));
    lvExif->setItem(row, 1, new QTableWidgetItem(name));
    lvExif->setItem(row, 2, new QTableWidgetItem(value));
}

namespace {

// A time the reader gives as "1/125 seconds", in the window's words: "1/125 秒".
QString SecondsText(const std::string &value)
{
    QString text = QString::fromStdString(value);
    const QLatin1StringView unit(" seconds");
    if (text.endsWith(unit))
        text = QCoreApplication::translate("TPreviewPanel", "%1 秒").arg(text.chopped(unit.size()));
    return text;
}

// An EXIF date text in the panel's one form of dates; a text that is no date as it stands.
QString ExifDateText(const std::string &text)
{
    TDateTime value = 0;
    return TryParseExifDateTime(text, value) ? LocalDateText(value, true) : QString::fromStdString(text);
}

// A length of time as "1:02:03" or "2:03", to the second.
QString DurationText(double seconds)
{
    const long long whole = std::llround(seconds);
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(whole / 60 % 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return whole >= 3600
               ? QStringLiteral("%1:").arg(whole / 3600) + minutesAndSeconds.rightJustified(5, QLatin1Char('0'))
               : minutesAndSeconds;
}

} // namespace

void TPreviewPanel::ShowVideoRows(const TFileInfo &record)
{
    const auto text = [](const std::string &value) { return QString::fromStdString(value); };
    AddExifRow(tr("拍摄日期"), record.HasExifDate ? LocalDateText(record.ExifDate, true) : QString());
    const std::optional<TVideoFacts> &facts = Picture.Video();
    const bool known = facts && facts->Width > 0;
    AddExifRow(tr("时长"), facts && facts->Duration > 0 ? DurationText(facts->Duration) : QString());
    AddExifRow(tr("画面尺寸"), known ? QStringLiteral("%1 × %2").arg(facts->Width).arg(facts->Height) : QString());
    AddExifRow(tr("帧率"), facts && facts->FrameRate > 0
                               ? tr("%1 帧/秒").arg(QLocale().toString(facts->FrameRate, 'f', 2))
                               : QString());
    AddExifRow(tr("编码"), facts ? text(facts->Codec) : QString());
    if (!record.Make.empty())
        AddExifRow(tr("制造商"), text(record.Make));
    if (!record.CameraModel.empty())
        AddExifRow(tr("相机型号"), text(record.CameraModel));
}

void TPreviewPanel::ShowExifInfo(const TFileInfo *record)
{
    lvExif->setRowCount(0);
    if (record) {
        const bool video = record->Kind == TMediaKind::mkVideo;
        if (video) {
            ShowVideoRows(*record);
        } else if (record->HasExifDate) {
            const auto text = [](const std::string &value) { return QString::fromStdString(value); };
            AddExifRow(tr("相机型号"), text(record->CameraModel));
            AddExifRow(QStringLiteral("ISO"), text(record->ISO));
            AddExifRow(tr("光圈值"), text(record->Aperture));
            AddExifRow(tr("曝光时间"), SecondsText(record->ExposureTime));
            AddExifRow(tr("快门速度"), SecondsText(record->ShutterSpeed));
            // Bit 0 says whether the flash fired; the other bits say how it was set (16: off,
            // 24: automatic), which is not firing.
            AddExifRow(tr("闪光灯"), (record->Flash & 1) != 0 ? tr("闪光") : tr("未闪光"));
            AddExifRow(tr("原始日期"), ExifDateText(record->OriginalDate));
            AddExifRow(tr("拍摄日期", "EXIF DateTimeDigitized"), ExifDateText(record->DigitizedDate));
            AddExifRow(tr("软件版本"), text(record->Software));
        }
        AddExifRow(tr("文件日期"), record->HasFileDate ? LocalDateText(record->FileDate, false) : QString());
        // A done record's name is made: its source would be read from its new name. A done
        // video still says where its shooting date was read, in the same one row.
        if (ListFollowed.Registered() && record->Status != TFileStatus::fsDone)
            AddExifRow(tr("日期来源"), DateSourceText(FileList->DateOf(*record), record->DateOrigin));
        else if (video && record->HasExifDate)
            AddExifRow(tr("日期来源"), DateOriginText(record->DateOrigin));
        // A file that cannot be previewed has no size to tell.
        if (!video) {
            const bool sized = Picture.Width() > 0 && Picture.Height() > 0;
            AddExifRow(tr("高度"), sized ? QString::number(Picture.Height()) : QString());
            AddExifRow(tr("宽"), sized ? QString::number(Picture.Width()) : QString());
        }
        if (record->Status == TFileStatus::fsFailed && record->Failure.Failed())
            AddExifRow(tr("失败原因"), FailureText(record->Failure));
        if (const QString companions = CompanionNames(*record); !companions.isEmpty())
            AddExifRow(tr("附属文件"), companions);
    }
    lvExif->viewport()->repaint();
}

QString TPreviewPanel::lvExifInfoTip(int row) const
{
    if (row < 0 || row >= lvExif->rowCount())
        return {};
    const QTableWidgetItem *name = lvExif->item(row, 1);
    const QTableWidgetItem *value = lvExif->item(row, 2);
    if (!name || !value)
        return {};
    // Names and values run together without a mark ("日期来源日期可疑…").
    return name->text() + tr("：") + value->text();
}

bool TPreviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == pnThumb || watched == Image1) && event->type() == QEvent::MouseButtonDblClick) {
        TogglePreviewMaximized();
        return true;
    }
    if (watched == pnThumb && event->type() == QEvent::Resize) {
        NoPreview->setGeometry(pnThumb->rect());
        FitPreview();
    }
    if (watched == lvExif->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = lvExifInfoTip(lvExif->rowAt(help->pos().y()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, lvExif->viewport());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
