// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis worker's pace against the cost of touching the files at all.
//
// 10,000 synthetic photos in nested folders (100 folders of 100, one in twenty without EXIF
// data), each the size of a small camera photo (1.5 MiB, its tail a hole in the file so that the
// set costs no disk space), are analysed from the first push to the last idle report, with a plain loop thread
// standing in for the UI thread: every duplicate check and every hand-over is a real
// round trip to it, and the work list composes each record's new name. The baseline, in the
// same run, opens each file, reads up to 64 KiB and closes it. At the end the worker's rate
// is printed as a share of the baseline's.
//
// Two more measures show where the worker's time goes: the same file work (file date and EXIF
// walk) on one thread without any call to the UI thread, and the bare round trip to the UI
// loop, of which the worker makes two per photo (duplicate check, report).

#include "platform/FileOps.h"
#include "worker/TParseFileThread.h"

#include "exif/TExif.h"
#include "platform/FileDate.h"

#include "JpegBuilder.h"
#include "TempFolder.h"
#include "TestUiLoop.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int FolderCount = 100;
constexpr int FilesPerFolder = 100;
constexpr int FileCount = FolderCount * FilesPerFolder;
constexpr std::uintmax_t PhotoSize = 1536 * 1024;

// The photos, written once for every benchmark of the run.
struct PhotoSet {
    TempFolder Folder;
    std::vector<std::string> Paths;

    PhotoSet()
    {
        const std::string withExif = JpegBuilder()
                                         .App0()
                                         .Model("PowerShot A95")
                                         .Software("Firmware 1.00")
                                         .DateTimeOriginal("2008:09:11 14:05:09")
                                         .DateTimeDigitized("2008:09:11 14:05:09")
                                         .Iso(200)
                                         .Flash(0x19)
                                         .ApertureValue(297, 100)
                                         .ExposureTime(1, 60)
                                         .ShutterSpeedValue(6, 1)
                                         .Picture(64, 48)
                                         .Bytes();
        const std::string withoutExif = JpegBuilder().App0().WithoutExif().Picture(64, 48).Bytes();
        Paths.reserve(FileCount);
        for (int i = 0; i < FileCount; ++i) {
            const int folder = i / FilesPerFolder;
            char relative[64];
            std::snprintf(relative, sizeof relative, "%02d/%02d/IMG_%05d.JPG", folder / 10, folder % 10, i);
            Paths.push_back(Folder.Write(relative, i % 20 == 19 ? withoutExif : withExif));
            std::filesystem::resize_file(Paths.back(), PhotoSize);
        }
    }
};

const PhotoSet &Photos()
{
    static const PhotoSet photos;
    return photos;
}

void BM_PlainReadLoop(benchmark::State &state)
{
    const PhotoSet &photos = Photos();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        for (const std::string &path : photos.Paths) {
            const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (handle < 0) {
                state.SkipWithError("cannot open a photo");
                return;
            }
            benchmark::DoNotOptimize(::read(handle, buffer.data(), buffer.size()));
            ::close(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_FileWorkAlone(benchmark::State &state)
{
    const PhotoSet &photos = Photos();
    TExif exif;
    for (auto _ : state) {
        for (const std::string &path : photos.Paths) {
            TDateTime date = 0;
            if (!TryGetFileDate(path, date) || !exif.ReadFromFile(path)) {
                state.SkipWithError("cannot read a photo");
                return;
            }
            benchmark::DoNotOptimize(exif.DateTimeOriginal.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_UiRoundTrip(benchmark::State &state)
{
    TestUiLoop ui;
    for (auto _ : state)
        ui.RunAndWait([] {});
    state.SetItemsProcessed(state.iterations());
}

// Counts reports on the UI loop and wakes the benchmark at the idle report that ends a series
// of the expected length.
class SeriesEnd : public IParseObserver {
public:
    void FileParsed(const std::string &, TParseStatus status) override
    {
        const std::lock_guard<std::mutex> guard(Lock);
        ++Reports;
        if (status == TParseStatus::psIdle && Reports >= Expected)
            Reached.notify_all();
    }

    void Expect(std::size_t count)
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Expected = count;
    }

    std::size_t WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(Lock);
        Reached.wait(lock, [this] { return Reports >= Expected; });
        return Reports;
    }

private:
    std::mutex Lock;
    std::condition_variable Reached;
    std::size_t Reports = 0;
    std::size_t Expected = 1;
};

void BM_WorkerAnalysis(benchmark::State &state)
{
    const PhotoSet &photos = Photos();
    for (auto _ : state) {
        TestUiLoop ui;
        TFileQueue queue;
        TFileOps ops;
        TRenameBatch batch(ops);
        TFileInfoList &list = batch.List();
        list.SetDatePattern("YYYYMMDD.HHMMSS");
        SeriesEnd end;
        auto worker = std::make_unique<TParseFileThread>(queue, batch, ui);
        const TObserverRegistration told = worker->AddObserver(&end);
        worker->start();
        end.WaitForEnd(); // the start-up idle report

        end.Expect(1 + FileCount + 1);
        const auto start = std::chrono::steady_clock::now();
        ui.RunAndWait([&] {
            worker->SetActive(true);
            for (const std::string &path : photos.Paths)
                queue.Push(std::make_unique<TFileNameObject>(path));
        });
        end.WaitForEnd();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());

        int listed = 0;
        ui.RunAndWait([&] {
            listed = list.Count();
            worker.reset();
        });
        if (listed != FileCount) {
            state.SkipWithError("not every photo was listed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FileWorkAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UiRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WorkerAnalysis)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Every measure is wall-clock time: the worker's time includes waiting for the other thread,
// so the baseline's must include its waits for the disk and the processor too.

// Keeps each benchmark's files per second so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end())
                Rates[run.run_name.function_name] = items->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> Rates;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.Rates.find("BM_PlainReadLoop");
    const auto worker = reporter.Rates.find("BM_WorkerAnalysis");
    if (plain != reporter.Rates.end() && worker != reporter.Rates.end() && plain->second > 0)
        std::printf("worker: %.0f files/s, plain open/read/close: %.0f files/s, ratio %.1f %%\n", worker->second,
                    plain->second, 100.0 * worker->second / plain->second);
    benchmark::Shutdown();
    return 0;
}
