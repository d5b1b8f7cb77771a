// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road of a batch through the window, offscreen and shown: a folder of synthetic
// photos (100 subfolders) is added as "添加目录" does, the worker analyses every file until all
// are listed with their rows, the run renames them in place through acRunExecute with its
// progress dialog, and acUndoExecute takes the run back. Each stage is set against the engine
// under it, measured in the same process, with the longest stall of the UI thread and the
// process's peak memory. The run stage is also measured alone, on records handed to the list
// directly.

#include "JpegBuilder.h"
#include "TempFolder.h"
#include "ui/TMainForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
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

// The longest gap between two ticks of a 5 ms timer on the UI thread while a stage runs: how
// long the window stops answering. Each stage starts counting afresh, so the bench's own
// steps between stages do not count.
class TStallMeter {
public:
    TStallMeter()
    {
        Ticker.setInterval(5);
        QObject::connect(&Ticker, &QTimer::timeout, [this] { Tick(); });
        Ticker.start();
    }
    void StartStage()
    {
        LastTick = Clock::now();
        StageLongest = 0;
    }
    void Tick()
    {
        const Clock::time_point now = Clock::now();
        StageLongest = std::max(StageLongest, Seconds(LastTick, now));
        Longest = std::max(Longest, StageLongest);
        LastTick = now;
    }
    double LongestMs() const { return Longest * 1000; }
    double StageLongestMs() const { return StageLongest * 1000; }

private:
    QTimer Ticker;
    Clock::time_point LastTick = Clock::now();
    double Longest = 0;
    double StageLongest = 0;
};

// The window loads the last run's journal from the state folder at start: each measurement
// gets a state folder of its own, so that the journal of an earlier one is not loaded into this
// one's memory. Under XDG_STATE_HOME when that is set (tmpfs, say), otherwise in a temporary
// folder; the earlier value comes back when the measurement ends.
class TOwnStateFolder {
public:
    TOwnStateFolder()
    {
        const char *state = std::getenv("XDG_STATE_HOME");
        if (state && state[0] == '/')
            Earlier = state;
        Folder = (Earlier.empty() ? Temp.Dir() : Earlier + "/") + "bench-" + std::to_string(::getpid()) + "-"
                 + std::to_string(++Count);
        ::setenv("XDG_STATE_HOME", Folder.c_str(), 1);
    }
    ~TOwnStateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
        if (Earlier.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", Earlier.c_str(), 1);
    }

private:
    static inline int Count = 0;
    TempFolder Temp;
    std::string Earlier;
    std::string Folder;
};

// A folder of photos through the window as a user meets it: "添加目录" (scan, queue, analysis
// until the last row is listed), the run in place and its undo, each set against the engine
// under it in the same process: the same records built from the same paths on every core
// without the window, and a plain renameat2 loop over as many files for the run and the undo.
// Prints one line per size for scripts; 1.0 means as fast as the engine.
void WindowAgainstEngine(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TempFolder folder;
        const TOwnStateFolder stateFolder;
        WritePhotos(folder, count);
        TMainForm::MessageBoxPresenter = [](const QString &, QMessageBox::Icon) { return int(QMessageBox::Ok); };
        auto form = std::make_unique<TMainForm>();
        form->show();
        QApplication::processEvents();
        TStallMeter stalls;

        stalls.StartStage();
        const Clock::time_point listingStart = Clock::now();
        form->Adder->AddFolder(folder.Dir(), true);
        // An hour is the bound. The UI thread sleeps until the worker posts its next call, as
        // the window's own loop would.
        while (form->FileList->Count() < count && Seconds(listingStart, Clock::now()) < 3600)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double listing = Seconds(listingStart, Clock::now());
        stalls.Tick();
        const double listingPeak = PeakMemoryMiB();
        const double listingStall = stalls.StageLongestMs();

        stalls.StartStage();
        const Clock::time_point runStart = Clock::now();
        form->acRunExecute();
        const double run = Seconds(runStart, Clock::now());
        stalls.Tick();
        const double runPeak = PeakMemoryMiB();
        const double runStall = stalls.StageLongestMs();
        int done = 0;
        for (int i = 0; i < form->FileList->Count(); ++i)
            done += form->FileList->Item(i)->Status == TFileStatus::fsDone;

        const Clock::time_point undoStart = Clock::now();
        form->acUndoExecute();
        const double undo = Seconds(undoStart, Clock::now());
        std::vector<std::string> paths;
        for (int i = 0; i < form->FileList->Count(); ++i)
            paths.push_back(form->FileList->Item(i)->FullPath());
        const double peak = PeakMemoryMiB();
        form.reset();
        TMainForm::MessageBoxPresenter = nullptr;

        // The engine after the window, so that its records do not count in the window's peak;
        // the undo gave every file its first name back.
        const Clock::time_point engineStart = Clock::now();
        const std::vector<TRenameBatch::TAnalysis> analysed = TRenameBatch::AnalyseAll(paths, nullptr);
        const double engine = Seconds(engineStart, Clock::now());
        const double floor = PlainRenameLoopSeconds(count);
        if (done != count || static_cast<int>(analysed.size()) != count)
            state.SkipWithError("not every photo was listed and renamed");

        state.SetIterationTime(listing + run + undo);
        state.counters["listing_s"] = listing;
        state.counters["engine_s"] = engine;
        state.counters["run_s"] = run;
        state.counters["undo_s"] = undo;
        state.counters["renameat2_s"] = floor;
        std::printf("window/engine N=%d: listing %.3f, run %.3f, undo %.3f, longest UI stall %.0f ms, peak %.0f MiB\n",
                    count, engine / listing, floor / run, floor / undo, stalls.LongestMs(), peak);
        // Where the longest stall and the peak were reached: each stage's own longest stall, and the
        // process's high-water mark after each stage.
        std::printf(
            "window N=%d: longest UI stall listing %.0f ms, run %.0f ms; peak after listing %.0f MiB, after the "
            "run %.0f MiB, after the undo %.0f MiB\n",
            count, listingStall, runStall, listingPeak, runPeak, peak);
        std::fflush(stdout);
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
        const TOwnStateFolder stateFolder;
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

BENCHMARK(WindowAgainstEngine)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
