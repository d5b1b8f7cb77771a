// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road of a batch through the window, offscreen and shown: a folder of synthetic
// photos (100 subfolders) is scanned and queued as "添加目录" does, the worker analyses every
// file until all are listed with their rows, and the run renames them in place through
// acRunExecute with its progress dialog. Each stage's time, its files per second and the
// process's peak memory are reported; the run is set against a plain renameat2 loop over the
// same number of files, measured in the same process right after it. The run stage is also
// measured alone, on records handed to the list directly.

#include "base/PhotoExtensions.h"
#include "JpegBuilder.h"
#include "TempFolder.h"
#include "platform/DirectoryScanner.h"
#include "ui/TMainForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FolderCount = 100;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// count photos, each with a shooting date of its own second, spread over the subfolders.
void WritePhotos(const TempFolder &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "2008:09:%02d %02d:%02d:%02d", 1 + i / 86400, i / 3600 % 24, i / 60 % 60,
                      i % 60);
        char relative[48];
        std::snprintf(relative, sizeof relative, "%02d/IMG_%06d.JPG", i % FolderCount, i);
        folder.Write(
            relative,
            JpegBuilder().App0().Model("PowerShot A95").DateTimeOriginal(date).Iso(200).Picture(16, 16).Bytes());
    }
}

// The floor for the run: empty files renamed by bare system calls, names made beforehand.
double PlainRenameLoopSeconds(int count)
{
    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> moves;
    moves.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char from[48], to[48];
        std::snprintf(from, sizeof from, "%02d/IMG_%06d.JPG", i % FolderCount, i);
        std::snprintf(to, sizeof to, "%02d/2008%06d.JPG", i % FolderCount, i);
        moves.emplace_back(folder.Write(from, std::string()), folder.Dir() + to);
    }
    const Clock::time_point start = Clock::now();
    int renamed = 0;
    for (const auto &[from, to] : moves)
        renamed += ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    const double seconds = Seconds(start, Clock::now());
    return renamed == count ? seconds : -1;
}

// The run's figures beside the plain renameat2 loop over the same number of files.
void ReportRunAgainstFloor(benchmark::State &state, int count, double run, double baseline)
{
    state.counters["run_s"] = run;
    state.counters["run_files_per_s"] = count / run;
    state.counters["renameat2_s"] = baseline;
    state.counters["renameat2_files_per_s"] = count / baseline;
    state.counters["run_vs_renameat2"] = run / baseline;
    state.counters["peak_MiB"] = PeakMemoryMiB();
}

void AddAnalyseAndRunInPlace(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TempFolder folder;
        WritePhotos(folder, count);
        TMainForm::MessageBoxPresenter = [](const QString &, QMessageBox::Icon) { return int(QMessageBox::Ok); };
        auto form = std::make_unique<TMainForm>();
        form->show();
        QApplication::processEvents();

        // The add: the scan handles the window's events once per entry, then every path is
        // queued for the worker.
        const Clock::time_point scanStart = Clock::now();
        std::vector<std::string> found;
        TDirectoryScanner scanner(PhotoExtensions(), true,
                                  {[] { return false; }, [] { QApplication::processEvents(); }, nullptr});
        scanner.Scan(folder.Dir(), found);
        form->ParseThread->SetActive(true);
        for (const std::string &path : found)
            form->FileQueue->Push(std::make_unique<TFileNameObject>(path));
        const Clock::time_point analysisStart = Clock::now();

        // The analysis ends when the last file is listed; an hour is the bound. The UI thread
        // sleeps until the worker posts its next call, as the window's own loop would.
        while (form->FileList->Count() < count && Seconds(analysisStart, Clock::now()) < 3600)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const Clock::time_point runStart = Clock::now();

        form->acRunExecute();
        const Clock::time_point runEnd = Clock::now();

        int done = 0;
        for (int i = 0; i < form->FileList->Count(); ++i)
            done += form->FileList->Item(i)->Status == TFileStatus::fsDone;
        if (static_cast<int>(found.size()) != count || done != count)
            state.SkipWithError("not every photo was found, listed and renamed");

        const double scan = Seconds(scanStart, analysisStart);
        const double analysis = Seconds(analysisStart, runStart);
        const double run = Seconds(runStart, runEnd);
        const double baseline = PlainRenameLoopSeconds(count);
        state.SetIterationTime(scan + analysis + run);
        state.counters["scan_s"] = scan;
        state.counters["scan_files_per_s"] = count / scan;
        state.counters["analysis_s"] = analysis;
        state.counters["analysis_files_per_s"] = count / analysis;
        ReportRunAgainstFloor(state, count, run, baseline);

        form.reset();
        TMainForm::MessageBoxPresenter = nullptr;
    }
}

// The run stage alone, for sizes where the analysis through a shown window takes too long:
// dated records of empty files are handed to the list on the UI thread, as the worker's
// hand-over does, then the same run through acRunExecute, against the same renameat2 floor.
void RunInPlaceThroughTheWindow(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TempFolder folder;
        TMainForm::MessageBoxPresenter = [](const QString &, QMessageBox::Icon) { return int(QMessageBox::Ok); };
        auto form = std::make_unique<TMainForm>();
        form->show();
        for (int i = 0; i < count; ++i) {
            char dir[8], name[16];
            std::snprintf(dir, sizeof dir, "%02d/", i % FolderCount);
            std::snprintf(name, sizeof name, "IMG_%06d", i);
            auto record = std::make_unique<TFileInfo>();
            record->IsValid = true;
            record->Status = TFileStatus::fsPending;
            record->Dir =
                folder.Write(std::string(dir) + name + ".JPG", std::string()).substr(0, folder.Dir().size() + 3);
            record->BaseName = name;
            record->Ext = ".JPG";
            const TDateTimeParts date = {2008, 9, 1 + i / 86400, i / 3600 % 24, i / 60 % 60, i % 60, 0};
            record->HasExifDate = TryEncodeDateTime(date, record->ExifDate);
            form->FileList->AddRecord(std::move(record));
        }
        QApplication::processEvents();

        const Clock::time_point runStart = Clock::now();
        form->acRunExecute();
        const double run = Seconds(runStart, Clock::now());

        int done = 0;
        for (int i = 0; i < form->FileList->Count(); ++i)
            done += form->FileList->Item(i)->Status == TFileStatus::fsDone;
        if (done != count)
            state.SkipWithError("not every file was renamed");

        const double baseline = PlainRenameLoopSeconds(count);
        state.SetIterationTime(run);
        ReportRunAgainstFloor(state, count, run, baseline);

        form.reset();
        TMainForm::MessageBoxPresenter = nullptr;
    }
}

} // namespace

BENCHMARK(RunInPlaceThroughTheWindow)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(AddAnalyseAndRunInPlace)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
