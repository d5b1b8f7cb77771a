// SPDX-License-Identifier: GPL-3.0-or-later
// The renaming run in place over 10,000 files, against a plain renameat2 loop over the same
// number of files in the same process: the run's own cost (name rebuild, case-blind path
// check, record updates, journal) on top of the system calls it cannot avoid; and the same
// run into YYYY/MM date folders against it without folders.

#include "model/TFileInfoList.h"
#include "core/TRenameBatch.h"
#include "platform/FileOps.h"

#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// A folder of small photos named IMG_00000.jpg and up, with a list whose records carry
// shooting dates an hour and some seconds apart (10,000 photos span 14 months), so every new
// name is distinct.
struct TPhotoFolder {
    TPhotoFolder(int count, const char *folders)
    {
        TDateTime first = 0;
        TryEncodeDateTime({2008, 9, 11, 0, 0, 0, 0}, first);
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%05d", i);
            const std::string path = Temp.Dir() + name + ".jpg";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ::close(fd);

            auto record = std::make_unique<TFileInfo>();
            record->IsValid = true;
            record->Status = TFileStatus::fsPending;
            record->Dir = Temp.Dir();
            record->BaseName = name;
            record->Ext = ".jpg";
            record->ExifDate = ShiftDateTime(first, std::int64_t{i} * 3607);
            record->HasExifDate = true;
            // As the analysis leaves it: the run checks that the path still holds this file.
            Ops.Identify(path, record->Identity);
            List.AddRecord(std::move(record));
        }
        List.SetDatePattern("YYYYMMDD.HHMMSS");
        TFolderPattern pattern;
        TFolderPattern::Parse(folders, pattern);
        List.SetFolderPattern(pattern);
    }

    TempFolder Temp;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
};

void RenameRunInPlace(benchmark::State &state, const char *folders)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<TPhotoFolder>(count, folders);
        state.ResumeTiming();

        const TRunResult result =
            folder->Batch.Perform(folder->Batch.MakePlan(), {[] {}, [] { return false; }, nullptr});
        benchmark::DoNotOptimize(result.Succeeded);

        state.PauseTiming();
        if (result.Succeeded != count)
            state.SkipWithError("not every file was renamed");
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The floor: the same renames as bare system calls, names computed beforehand.
void PlainRenameat2Loop(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<TPhotoFolder>(count, "");
        folder->List.RebuildNames();
        std::vector<std::pair<std::string, std::string>> moves;
        for (int i = 0; i < count; ++i) {
            const TFileInfo *record = folder->List.Item(i);
            moves.emplace_back(record->FullPath(), record->Dir + record->NewBaseName + record->Ext);
        }
        state.ResumeTiming();

        int renamed = 0;
        for (const auto &[from, to] : moves)
            renamed += ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;

        state.PauseTiming();
        if (renamed != count)
            state.SkipWithError("not every file was renamed");
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(PlainRenameat2Loop)->Arg(10000)->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenameRunInPlace, NoFolders, "")
    ->Arg(10000)
    ->Iterations(10)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenameRunInPlace, YearMonthFolders, "YYYY/MM")
    ->Arg(10000)
    ->Iterations(10)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
