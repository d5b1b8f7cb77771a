// SPDX-License-Identifier: GPL-3.0-or-later
// The whole road of a batch through the window, offscreen and shown: a folder of synthetic
// photos (100 subfolders) is added as "添加目录" does, the worker analyses every file until all
// are listed with their rows, the run renames them in place through acRunExecute with its
// progress dialog, and acUndoExecute takes the run back. The listing is set against the
// engine's analysis and the run and the undo against the safe floor (lstat, then renameat2),
// each measured in the same process, with the longest stall of the UI thread and the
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
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FolderCount = 100;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The CPU time the process has used, all its threads together: under load the wall times of
// two stages say more about the machine than about the stages.
double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A stage's wall time and the CPU time the process spent in it.
struct TSpan {
    double Wall = -1;
    double Cpu = -1;
};

class TStopwatch {
public:
    TSpan Stop() const { return {Seconds(WallStart, Clock::now()), CpuSeconds() - CpuStart}; }
    double WallSoFar() const { return Seconds(WallStart, Clock::now()); }

private:
    Clock::time_point WallStart = Clock::now();
    double CpuStart = CpuSeconds();
};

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

// One rename of the safe floor: the file at From, known by its device and inode, goes to To.
struct TSafeMove {
    std::string From;
    std::string To;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// The moves that take each file at from[i] to to[i], with the device and inode the files have
// now; empty when a file is missing.
std::vector<TSafeMove> SafeMoves(const std::vector<std::string> &from, const std::vector<std::string> &to)
{
    std::vector<TSafeMove> moves;
    moves.reserve(from.size());
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        struct stat file {};
        if (::lstat(from[i].c_str(), &file) != 0)
            return {};
        moves.push_back({from[i], to[i], file.st_dev, file.st_ino});
    }
    return moves;
}

// The safe floor: the least a renamer that never acts on a swapped file does per file, with
// the names made beforehand: lstat the source to confirm it still is the file seen before
// (device and inode), then renameat2(RENAME_NOREPLACE). -1 when a move failed.
TSpan SafeRename(const std::vector<TSafeMove> &moves)
{
    const TStopwatch watch;
    std::size_t renamed = 0;
    for (const TSafeMove &move : moves) {
        struct stat file {};
        if (::lstat(move.From.c_str(), &file) != 0 || file.st_dev != move.Device || file.st_ino != move.Inode)
            continue;
        renamed += ::renameat2(AT_FDCWD, move.From.c_str(), AT_FDCWD, move.To.c_str(), RENAME_NOREPLACE) == 0;
    }
    const TSpan span = watch.Stop();
    return !moves.empty() && renamed == moves.size() ? span : TSpan{};
}

// The safe floor over the same files and names as a run and its undo: each file from its first
// path to the one the run gave it, then back. -1 each when a move failed.
std::pair<TSpan, TSpan> SafeFloorThereAndBack(const std::vector<std::string> &first,
                                              const std::vector<std::string> &renamed)
{
    const TSpan there = SafeRename(SafeMoves(first, renamed));
    if (there.Wall < 0)
        return {};
    return {there, SafeRename(SafeMoves(renamed, first))};
}

// Every record's path, in list order.
std::vector<std::string> ListedPaths(const TFileInfoList &list)
{
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        paths.push_back(list.Item(i)->FullPath());
    return paths;
}

// The run's figures beside the safe floor over the same files.
void ReportRunAgainstFloor(benchmark::State &state, int count, TSpan run, TSpan floor)
{
    state.counters["run_s"] = run.Wall;
    state.counters["run_cpu_s"] = run.Cpu;
    state.counters["run_files_per_s"] = count / run.Wall;
    state.counters["safe_floor_s"] = floor.Wall;
    state.counters["safe_floor_cpu_s"] = floor.Cpu;
    state.counters["safe_floor_files_per_s"] = count / floor.Wall;
    state.counters["run_vs_safe_floor"] = run.Wall / floor.Wall;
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
// without the window, and for the run and the undo the safe floor over the same files and
// names (an lstat to confirm each file, then renameat2).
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
        const TStopwatch listingWatch;
        form->Adder->AddFolder(folder.Dir(), true);
        // An hour is the bound. The UI thread sleeps until the worker posts its next call, as
        // the window's own loop would.
        while (form->FileList->Count() < count && listingWatch.WallSoFar() < 3600)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const TSpan listing = listingWatch.Stop();
        stalls.Tick();
        const double listingPeak = PeakMemoryMiB();
        const double listingStall = stalls.StageLongestMs();

        stalls.StartStage();
        const TStopwatch runWatch;
        form->acRunExecute();
        const TSpan run = runWatch.Stop();
        stalls.Tick();
        const double runPeak = PeakMemoryMiB();
        const double runStall = stalls.StageLongestMs();
        int done = 0;
        for (int i = 0; i < form->FileList->Count(); ++i)
            done += form->FileList->Item(i)->Status == TFileStatus::fsDone;
        const std::vector<std::string> renamed = ListedPaths(*form->FileList);

        stalls.StartStage();
        const TStopwatch undoWatch;
        form->acUndoExecute();
        const TSpan undo = undoWatch.Stop();
        stalls.Tick();
        const double undoStall = stalls.StageLongestMs();
        const std::vector<std::string> paths = ListedPaths(*form->FileList);
        const double peak = PeakMemoryMiB();
        form.reset();
        TMainForm::MessageBoxPresenter = nullptr;

        // The engine after the window, so that its records do not count in the window's peak;
        // the undo gave every file its first name back.
        const TStopwatch engineWatch;
        const std::vector<TRenameBatch::TAnalysis> analysed = TRenameBatch::AnalyseAll(paths, nullptr);
        const TSpan engine = engineWatch.Stop();
        // The same files to the names the run gave them and back, as the run and the undo did.
        const auto [floorRun, floorUndo] = SafeFloorThereAndBack(paths, renamed);
        if (done != count || static_cast<int>(analysed.size()) != count)
            state.SkipWithError("not every photo was listed and renamed");
        if (floorRun.Wall < 0 || floorUndo.Wall < 0)
            state.SkipWithError("the safe floor could not rename every file");

        state.SetIterationTime(listing.Wall + run.Wall + undo.Wall);
        state.counters["listing_s"] = listing.Wall;
        state.counters["engine_s"] = engine.Wall;
        state.counters["run_s"] = run.Wall;
        state.counters["undo_s"] = undo.Wall;
        state.counters["safe_floor_run_s"] = floorRun.Wall;
        state.counters["safe_floor_undo_s"] = floorUndo.Wall;
        std::printf("window/engine N=%d: listing %.3f, run %.3f, undo %.3f, longest UI stall %.0f ms, peak %.0f MiB\n",
                    count, engine.Wall / listing.Wall, floorRun.Wall / run.Wall, floorUndo.Wall / undo.Wall,
                    stalls.LongestMs(), peak);
        // The same ratios in CPU time, which a busy machine disturbs less than the wall times.
        std::printf(
            "window/engine N=%d in CPU time: listing %.3f, run %.3f, undo %.3f (window %.2f s, %.2f s, %.2f s)\n",
            count, engine.Cpu / listing.Cpu, floorRun.Cpu / run.Cpu, floorUndo.Cpu / undo.Cpu, listing.Cpu, run.Cpu,
            undo.Cpu);
        // Where the longest stall and the peak were reached: each stage's own longest stall, and the
        // process's high-water mark after each stage.
        std::printf(
            "window N=%d: longest UI stall listing %.0f ms, run %.0f ms, undo %.0f ms; peak after listing %.0f MiB, "
            "after the run %.0f MiB, after the undo %.0f MiB\n",
            count, listingStall, runStall, undoStall, listingPeak, runPeak, peak);
        std::fflush(stdout);
    }
}

// The run stage alone, for sizes where the analysis through a shown window takes too long:
// dated records of empty files are handed to the list on the UI thread, as the worker's
// hand-over does, then the same run through acRunExecute, against the safe floor over the same
// files.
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
        const std::vector<std::string> first = ListedPaths(*form->FileList);

        const TStopwatch runWatch;
        form->acRunExecute();
        const TSpan run = runWatch.Stop();

        int done = 0;
        for (int i = 0; i < form->FileList->Count(); ++i)
            done += form->FileList->Item(i)->Status == TFileStatus::fsDone;
        if (done != count)
            state.SkipWithError("not every file was renamed");

        // The same files between the same names: from the run's names back to the first ones.
        const TSpan floor = SafeFloorThereAndBack(ListedPaths(*form->FileList), first).first;
        if (floor.Wall < 0)
            state.SkipWithError("the safe floor could not rename every file");
        state.SetIterationTime(run.Wall);
        ReportRunAgainstFloor(state, count, run, floor);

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
