// SPDX-License-Identifier: GPL-3.0-or-later
// The file list view at 100,000 rows and the click-to-preview time for large JPEGs, offscreen.
//
// Rows: the baselines add and rename 100,000 pending records with no view attached (the work
// list and its naming rule alone); the others do the same work with the rows and a shown view
// attached, re-create all 100,000 rows, and sort them. The one-by-one cases append 10,000 and
// 100,000 records singly with the events processed after each, as the worker hands them over.
// Preview: the baseline decodes the whole file at full size, as a decoder without scaling must,
// and scales it down for the preview; the click runs the preview panel's whole path (reduced decode, fitting, the EXIF rows and
// a paint of the panel), for a photo without and with an EXIF thumbnail, until the first and
// until the final picture (wall time: the picture is decoded on the preview's thread). For a
// 12-megapixel HEIC, with and without a thumbnail, the click until its picture is painted,
// against the full-size decode of the same file in the same run; and a click on a JPEG while
// that HEIC still decodes, which must not wait for it.
#include "model/TFileInfoList.h"
#include "platform/CodecModule.h"
#include "platform/JpegDecoder.h"
#include "ui/TFileListModel.h"
#include "ui/TFileListView.h"
#include "ui/TPreviewPanel.h"

#include "HeifFixture.h"
#include "JpegFixture.h"
#include "TempFolder.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int RowCount = 100000;

// The record of photo `i` of the synthetic card.
void AddPhoto(TFileInfoList &list, int i)
{
    TDateTime start = 0;
    TryEncodeDateTime({2008, 9, 11, 8, 0, 0, 0}, start);
    auto record = std::make_unique<TFileInfo>();
    record->IsValid = true;
    record->Status = TFileStatus::fsPending;
    record->HasExifDate = true;
    // Two photos a second apart, then a repeat: about a third of the names collide.
    record->ExifDate = start + (i - i / 3) / 86400.0;
    record->Dir = "/home/user/Pictures/2008/beijing/";
    record->BaseName = "IMG_" + std::to_string(10000 + i);
    record->Ext = ".JPG";
    list.AddRecord(std::move(record));
}

void FillList(TFileInfoList &list, int count)
{
    list.SetDatePattern("YYYYMMDD.HHMMSS");
    for (int i = 0; i < count; ++i)
        AddPhoto(list, i);
}

struct TShownList {
    TFileInfoList List;
    TFileListModel Rows{List};
    TFileListView View;
    TObserverRegistration RowsTold = List.AddObserver(&Rows);

    TShownList()
    {
        View.SetRows(&Rows);
        View.resize(604, 500);
        View.show();
        FillList(List, RowCount);
        QApplication::processEvents();
    }
};

void BM_AddRecords_Baseline_NoView(benchmark::State &state)
{
    for (auto _ : state) {
        TFileInfoList list;
        FillList(list, RowCount);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_AddRecords_Baseline_NoView)->Unit(benchmark::kMillisecond);

// Each record arrives as the worker hands it over: a row appended, the counts refreshed into
// a status label.
void BM_AddRecords_ShownView(benchmark::State &state)
{
    for (auto _ : state) {
        TFileInfoList list;
        TFileListModel rows(list);
        TFileListView view;
        QLabel counts;
        QObject::connect(&view, &TFileListView::CountsChanged, &counts, &QLabel::setText);
        const TObserverRegistration told = list.AddObserver(&rows);
        view.SetRows(&rows);
        view.resize(604, 500);
        view.show();
        FillList(list, RowCount);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_AddRecords_ShownView)->Unit(benchmark::kMillisecond);

// The worker's hand-over: each record appended alone and the events processed after it, as
// the window does for every analysed file. The baseline appends the same records to the work
// list with no view; a per-row cost that grows with the list shows here as a widening ratio
// between 10,000 and 100,000 records.
void BM_AppendOneByOne_Baseline_NoView(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TFileInfoList list;
        list.SetDatePattern("YYYYMMDD.HHMMSS");
        for (int i = 0; i < count; ++i) {
            AddPhoto(list, i);
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendOneByOne_Baseline_NoView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AppendOneByOne_ShownView(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TFileInfoList list;
        TFileListModel rows(list);
        TFileListView view;
        QLabel counts;
        QObject::connect(&view, &TFileListView::CountsChanged, &counts, &QLabel::setText);
        const TObserverRegistration told = list.AddObserver(&rows);
        view.SetRows(&rows);
        view.resize(604, 500);
        view.show();
        list.SetDatePattern("YYYYMMDD.HHMMSS");
        QApplication::processEvents();
        for (int i = 0; i < count; ++i) {
            AddPhoto(list, i);
            if (i == 0)
                view.SelectFirstRow();
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendOneByOne_ShownView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RenameRows_Baseline_NoView(benchmark::State &state)
{
    TFileInfoList list;
    FillList(list, RowCount);
    for (auto _ : state)
        list.RebuildNames();
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RenameRows_Baseline_NoView)->Unit(benchmark::kMillisecond);

void BM_RenameRows_ShownView(benchmark::State &state)
{
    TShownList shown;
    for (auto _ : state) {
        shown.List.RebuildNames();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RenameRows_ShownView)->Unit(benchmark::kMillisecond);

void BM_RebuildPendingRows_ShownView(benchmark::State &state)
{
    TShownList shown;
    for (auto _ : state) {
        shown.View.RebuildPendingRows();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_RebuildPendingRows_ShownView)->Unit(benchmark::kMillisecond);

void BM_SortColumn_ShownView(benchmark::State &state)
{
    TShownList shown;
    for (auto _ : state) {
        shown.Rows.ColumnClick(1);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_SortColumn_ShownView)->Unit(benchmark::kMillisecond);

// Photographs of 6, 12 and 24 megapixels with a camera's 3:2 shape, written once per run; a
// camera's copy carries a 160 x 120 EXIF thumbnail.
const std::string &PhotoPath(int megapixels, bool thumbnail = false)
{
    static TempFolder folder;
    static std::map<std::pair<int, bool>, std::string> paths;
    auto it = paths.find({megapixels, thumbnail});
    if (it == paths.end()) {
        const int width = megapixels == 6 ? 3000 : megapixels == 12 ? 4256 : 6000;
        const int height = megapixels == 6 ? 2000 : megapixels == 12 ? 2832 : 4000;
        const std::string name = "photo" + std::to_string(megapixels) + (thumbnail ? "t" : "") + ".jpg";
        std::string bytes = EncodeGradientJpeg(width, height, 90, 12);
        if (thumbnail)
            bytes = WithExifThumbnail(bytes, EncodeGradientJpeg(160, 120, 90, 12));
        it = paths.emplace(std::pair{megapixels, thumbnail}, folder.Write(name, bytes)).first;
    }
    return it->second;
}

// The same click without scaling in the decoder: the whole file decoded at full size, turned
// into a pixmap and scaled smoothly to the fitted size, as the preview label draws it.
void BM_Preview_Baseline_FullSizeClick(benchmark::State &state)
{
    const std::string &path = PhotoPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TDecodedImage jpeg;
        std::string error;
        if (!DecodeJpegFile(path, jpeg, error))
            state.SkipWithError(error.c_str());
        const QImage image(jpeg.Rgb.data(), jpeg.Width, jpeg.Height, jpeg.Width * 3, QImage::Format_RGB888);
        const QRect place = TPreviewPanel::FitRect(image.size(), QSize(240, 140));
        const QPixmap shown =
            QPixmap::fromImage(image).scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(shown.cacheKey());
    }
}
BENCHMARK(BM_Preview_Baseline_FullSizeClick)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);

// The full-size decode alone.
void BM_Preview_FullDecode(benchmark::State &state)
{
    const std::string &path = PhotoPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TDecodedImage image;
        std::string error;
        if (!DecodeJpegFile(path, image, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.Rgb.data());
    }
}
BENCHMARK(BM_Preview_FullDecode)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);

// The panel at start (240 wide, the preview area below the 337-pixel EXIF panel) and the
// record of a photo.
struct TClickedPanel {
    TFileInfo Record;
    TPreviewPanel Panel;

    explicit TClickedPanel(const std::string &path)
    {
        Record.IsValid = true;
        Record.Dir = path.substr(0, path.rfind('/') + 1);
        const std::size_t dot = path.rfind('.');
        Record.BaseName = path.substr(Record.Dir.size(), dot - Record.Dir.size());
        Record.Ext = path.substr(dot);
        Panel.resize(240, 480);
        Panel.show();
        QApplication::processEvents();
    }
};

// Waits, at most 10 s, for the panel's decode in flight; false if it is still pending.
bool WaitForFinalPicture(TPreviewPanel &panel)
{
    if (!panel.FinalPicturePending())
        return true;
    QEventLoop loop;
    QObject::connect(&panel, &TPreviewPanel::FinalPictureShown, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return !panel.FinalPicturePending();
}

// From the click until the first picture is painted: the photo's reduced decode on the
// preview's thread, or with a thumbnail (second argument 1) the thumbnail while the photo is
// decoded there.
void BM_Preview_Click(benchmark::State &state)
{
    const bool thumbnail = state.range(1) != 0;
    TClickedPanel clicked(PhotoPath(static_cast<int>(state.range(0)), thumbnail));
    TPreviewPanel &panel = clicked.Panel;
    for (auto _ : state) {
        panel.ShowItemDetails(&clicked.Record);
        if (!thumbnail && !WaitForFinalPicture(panel))
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(panel.grab());
        state.PauseTiming();
        // The decode in flight is not part of the next click.
        if (!WaitForFinalPicture(panel))
            state.SkipWithError("no final picture");
        state.ResumeTiming();
    }
    state.counters["panel_w"] = panel.pnThumb->width();
    state.counters["panel_h"] = panel.pnThumb->height();
    state.counters["decoded_w"] = panel.Picture.Image().width();
}
BENCHMARK(BM_Preview_Click)
    ->ArgNames({"mp", "thumb"})
    ->ArgsProduct({{6, 12, 24}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the click until the photo's own picture replaces the thumbnail and is painted.
void BM_Preview_ClickUntilFinal(benchmark::State &state)
{
    TClickedPanel clicked(PhotoPath(static_cast<int>(state.range(0)), true));
    TPreviewPanel &panel = clicked.Panel;
    for (auto _ : state) {
        panel.ShowItemDetails(&clicked.Record);
        benchmark::DoNotOptimize(panel.grab());
        if (!WaitForFinalPicture(panel))
            state.SkipWithError("no final picture");
        benchmark::DoNotOptimize(panel.grab());
    }
    state.counters["decoded_w"] = panel.Picture.Image().width();
}
BENCHMARK(BM_Preview_ClickUntilFinal)
    ->ArgName("mp")
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The decode alone at a reduced scale: for the preview area at start (240 x 140) and for the
// preview maximized to a 1280 x 800 area.
void BM_Preview_ReducedDecode(benchmark::State &state)
{
    const std::string &path = PhotoPath(static_cast<int>(state.range(0)));
    int decodedWidth = 0;
    for (auto _ : state) {
        TDecodedImage image;
        std::string error;
        if (!DecodeJpegFile(path, image, error, static_cast<int>(state.range(1)), static_cast<int>(state.range(2))))
            state.SkipWithError(error.c_str());
        decodedWidth = image.DecodedWidth;
        benchmark::DoNotOptimize(image.Rgb.data());
    }
    state.counters["decoded_w"] = decodedWidth;
}
BENCHMARK(BM_Preview_ReducedDecode)
    ->ArgNames({"mp", "w", "h"})
    ->Args({6, 240, 140})
    ->Args({12, 240, 140})
    ->Args({24, 240, 140})
    ->Args({6, 1280, 800})
    ->Args({12, 1280, 800})
    ->Args({24, 1280, 800})
    ->Unit(benchmark::kMillisecond);

// A phone's 12-megapixel HEIC (4032 x 3024), with a 320 x 240 thumbnail or without, written
// once per run.
const std::string &HeicPath(bool thumbnail)
{
    static TempFolder folder;
    static std::map<bool, std::string> paths;
    auto it = paths.find(thumbnail);
    if (it == paths.end())
        it = paths
                 .emplace(thumbnail, folder.Write(thumbnail ? "IMG_0002.HEIC" : "IMG_0001.HEIC",
                                                  EncodeHeif(4032, 3024, {}, thumbnail ? 320 : 0)))
                 .first;
    return it->second;
}

// The floor of the HEIC clicks: the photo decoded at full size, as libheif gives it.
void BM_Preview_Baseline_HeicFullDecode(benchmark::State &state)
{
    std::string error;
    const TCodecEntries *codecs = LoadCodecModule(error);
    if (!codecs) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string &path = HeicPath(false);
    for (auto _ : state) {
        TDecodedImage image;
        if (!codecs->DecodeHeif(path, image, error, 0, 0))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.Rgb.data());
    }
}
BENCHMARK(BM_Preview_Baseline_HeicFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click on a 12-megapixel HEIC until its picture is painted, without and with a
// thumbnail (argument 1), in the panel at start.
void BM_Preview_ClickHeic(benchmark::State &state)
{
    TClickedPanel clicked(HeicPath(state.range(0) != 0));
    TPreviewPanel &panel = clicked.Panel;
    for (auto _ : state) {
        panel.ShowItemDetails(&clicked.Record);
        if (!WaitForFinalPicture(panel))
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(panel.grab());
    }
    state.counters["decoded_w"] = panel.Picture.Image().width();
}
BENCHMARK(BM_Preview_ClickHeic)->ArgName("thumb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on a HEIC without a thumbnail, then at once on a 24-megapixel JPEG: from the second
// click until the JPEG is painted. The HEIC's decode, which libheif cannot stop, must not hold
// it up: compare with BM_Preview_Click/mp:24/thumb:0.
void BM_Preview_ClickWhileDecoding(benchmark::State &state)
{
    const TClickedPanel jpeg(PhotoPath(24));
    for (auto _ : state) {
        state.PauseTiming();
        auto heic = std::make_unique<TClickedPanel>(HeicPath(false));
        heic->Panel.ShowItemDetails(&heic->Record);
        state.ResumeTiming();
        heic->Panel.ShowItemDetails(&jpeg.Record);
        if (!WaitForFinalPicture(heic->Panel))
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(heic->Panel.grab());
        state.PauseTiming();
        // The panel waits for the HEIC's decode as it goes, before the next round.
        heic.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Preview_ClickWhileDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
