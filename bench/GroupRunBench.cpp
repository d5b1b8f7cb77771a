// SPDX-License-Identifier: GPL-3.0-or-later
// The renaming run in place over 10,000 RAW+JPEG+XMP groups (30,000 files), against a plain
// renameat2 loop over the same 30,000 files in the same process: the groups' own cost (the
// folder read for the sidecars, one counter per group, the identity check and the all-or-
// nothing bookkeeping per member) on top of the system calls the run cannot avoid.

#include "core/TRenameBatch.h"
#include "platform/FileOps.h"

#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// A folder of groups IMG_00000.jpg, IMG_00000.CR2, IMG_00000.xmp and up, listed through the
// batch as the analysis hands them over (the RAW first, so that each JPEG takes its group's
// row), with shooting dates an hour and some seconds apart.
struct TGroupFolder {
    explicit TGroupFolder(int count)
    {
        Batch.List().SetDatePattern("YYYYMMDD.HHMMSS");
        TDateTime first = 0;
        TryEncodeDateTime({2008, 9, 11, 0, 0, 0, 0}, first);
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%05d", i);
            for (const char *ext : {".CR2", ".jpg", ".xmp"}) {
                const int fd = ::open((Temp.Dir() + name + ext).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ::close(fd);
            }
            for (const char *ext : {".CR2", ".jpg"}) {
                auto record = std::make_unique<TFileInfo>();
                record->IsValid = true;
                record->Status = TFileStatus::fsPending;
                record->Dir = Temp.Dir();
                record->BaseName = name;
                record->Ext = ext;
                record->ExifDate = ShiftDateTime(first, std::int64_t{i} * 3607);
                record->HasExifDate = true;
                Ops.Identify(Temp.Dir() + name + ext, record->Identity);
                Batch.Add(std::move(record));
            }
        }
    }

    TempFolder Temp;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
};

void GroupRunInPlace(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<TGroupFolder>(count);
        state.ResumeTiming();

        const TRunResult result =
            folder->Batch.Perform(folder->Batch.MakePlan(), {[] {}, [] { return false; }, nullptr});
        benchmark::DoNotOptimize(result.Succeeded);

        state.PauseTiming();
        if (result.Succeeded != count || folder->Batch.UndoJournal().size() != static_cast<std::size_t>(3 * count))
            state.SkipWithError("not every group was renamed");
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count * 3);
}

// The floor: the same 30,000 renames as bare system calls, names computed beforehand.
void PlainRenameat2Loop(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<TGroupFolder>(count);
        std::vector<std::pair<std::string, std::string>> moves;
        for (const TPlanStep &step : folder->Batch.MakePlan()) {
            moves.emplace_back(step.Source, step.Target);
            for (const TPlanMember &member : step.Members)
                moves.emplace_back(member.Source, member.Target);
        }
        state.ResumeTiming();

        std::size_t renamed = 0;
        for (const auto &[from, to] : moves)
            renamed += ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;

        state.PauseTiming();
        if (renamed != static_cast<std::size_t>(3 * count))
            state.SkipWithError("not every file was renamed");
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count * 3);
}

} // namespace

BENCHMARK(PlainRenameat2Loop)->Arg(10000)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupRunInPlace)->Arg(10000)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
