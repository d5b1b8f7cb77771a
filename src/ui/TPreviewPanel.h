// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"
#include "model/TFileInfoList.h"
#include "ui/TPicture.h"

#include <QPointer>
#include <QRect>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>

class QFrame;
class QLabel;
class QSplitter;
class QTableWidget;

// The right-hand panel `Panel1` of the main window: the EXIF panel `lvExif` on top, the
// splitter `Splitter2`, and below it the preview area `pnThumb` holding `Image1`, which draws
// the picture stretched to the size FitPreview gives it. The panel owns these controls and
// the preview picture `Picture`; the window places the panel and connects its two signals.
class TPreviewPanel : public QWidget, public IFileListObserver {
    Q_OBJECT

public:
    explicit TPreviewPanel(QWidget *parent = nullptr);
    // Waits for a decode still running for the panel, which reports back to it.
    ~TPreviewPanel() override;

    // The file list view, hidden and shown again by TogglePreviewMaximized.
    void SetFileListView(QWidget *view) { FileListView = view; }

    // The work list whose records the panel shows: it says where each date comes from, and
    // the panel follows it, so that a record the list releases is not shown any more. Without
    // one the panel has no "日期来源" row.
    void SetFileList(const TFileInfoList *list);
    // A record leaving the list: when it is the one shown, the panel stops referring to it.
    void ItemChanged(TFileInfo *record, TListChange change) override;

    // Shows the record's path, preview and EXIF rows; with no record, or one that is not
    // valid, clears status panels 0 and 1, the preview and the EXIF rows.
    void ShowItemDetails(const TFileInfo *record);
    // The record shown, if any.
    const TFileInfo *ShownItem() const { return ShownRecord; }
    // Fills the EXIF rows again for the record shown, after a setting changed its date.
    void RefreshExifInfo();
    // Shows the record's file in the preview; with none, clears the preview (the picture
    // itself stays). The file is decoded, at the size the preview area needs, on the preview's
    // thread; until its picture is there the area shows nothing of the file shown before, or,
    // for a JPEG with an EXIF thumbnail, that thumbnail at once (a video: the film symbol). A
    // file that cannot be shown empties Picture and shows, in place of the picture, the
    // "无法预览" symbol with the reason (lbNoPreview). The newest request wins: a decode for an
    // earlier one is cancelled where the decoder allows it, and its result is dropped.
    // FinalPicturePending is true until the decode has reported.
    void ShowPreview(const TFileInfo *record);
    bool FinalPicturePending() const { return Pending; }
    // Sizes and centres Image1 in pnThumb and hands it the picture.
    void FitPreview();
    // Hides the file list view and the EXIF panel, or shows them again, then fits the picture.
    void TogglePreviewMaximized();
    // Fills the EXIF panel: nine EXIF rows for a photo with a shooting date (a video: its own
    // rows, see ShowVideoRows), then the file
    // date, for a record not done yet where its new name's date comes from ("日期来源"), the
    // picture's height and width for every photo, and for a failed record the reason its
    // last rename or copy failed; empty for none.
    void ShowExifInfo(const TFileInfo *record);
    // The tip of an EXIF row: its name, "：" and its value; empty when the row does not hold
    // both.
    QString lvExifInfoTip(int row) const;

    // Where a picture of the given size is drawn in a panel of the given outer size: scaled
    // by the larger of the two ratios, rounded half to even, centred with integer division.
    static QRect FitRect(QSize picture, QSize panel);

    TPicture Picture;
    QTableWidget *lvExif = nullptr;
    QSplitter *Splitter2 = nullptr;
    QFrame *pnThumb = nullptr;
    QLabel *Image1 = nullptr;
    // The "无法预览" symbol and text over pnThumb, shown while the file cannot be previewed.
    QWidget *NoPreview = nullptr;
    QLabel *lbNoPreview = nullptr;

    // 0 while a picture is loaded for display, -1 after the preview was cleared.
    int ShownState() const { return Shown; }
    // 0 in the normal layout, 1 while the preview is maximized.
    int LayoutState() const { return Layout; }

signals:
    // Status bar panel `panel` should show `text`.
    void StatusText(int panel, const QString &text);
    // The decode off the UI thread has reported: its picture, or the reason there is none, is
    // shown.
    void FinalPictureShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddExifRow(const QString &name, const QString &value);
    // A video's rows: its shooting date and where it was read, its stream's facts from the
    // preview's decode, its camera when known.
    void ShowVideoRows(const TFileInfo &record);
    QSize DevicePixels(QSize size) const;
    // A new picture is shown: a decode for an earlier one is not wanted any more.
    void DropFinalDecode();
    // Shows the "无法预览" symbol with the reason, or hides it (empty reason).
    void ShowNoPreview(const QString &reason);
    void StartFinalDecode(const std::string &path, QSize target);
    void FinishFinalDecode(quint64 click, const std::shared_ptr<TPicture> &picture, bool loaded, const QString &error);

    QPointer<QWidget> FileListView;
    // Read only while ListFollowed is registered: a list gone before the panel is not read.
    const TFileInfoList *FileList = nullptr;
    TObserverRegistration ListFollowed;
    const TFileInfo *ShownRecord = nullptr;
    int Shown = 0;
    int Layout = 0;
    qint64 ShownImageKey = 0;
    // Counts the decodes asked for: one asked for before the latest is cancelled or dropped.
    // Read by the decoding threads.
    std::atomic<quint64> Clicks = 0;
    bool Pending = false;
    // The target of the decode in flight.
    QSize PendingTarget;
    // Two decoding threads: a newer click starts at once while a decode that cannot be
    // cancelled (libheif's) ends on the other.
    QThreadPool Decoder;
};
