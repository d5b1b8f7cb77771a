// SPDX-License-Identifier: GPL-3.0-or-later
// The two shapes that must cost time linear in their size: a run in place over a chain of
// nested folders with one photo on each level (500 to 3,000 levels, the deepest beyond
// PATH_MAX), against the dry run's plan and a bare renameat2 loop relative to each level's
// folder descriptor over the same files; and the re-reading of a journal whose every
// operation an undo marked (10,000 and 100,000 marks), against reading the file's lines.
// Compare the time per level (per line) across the sizes within one run: it must stay flat.
// A chain's path texts are not linear in its depth (the photo on level k has a path of k
// folders, so a chain of d levels has about d * d / 2 folder names in its paths, which the
// journal writes out whole): path_bytes, the rate at which the photos' path texts are worked
// through, shows the part of the time that goes with their length, flat when the time is
// linear in the size of the texts.

#include "core/TJournalFile.h"
#include "core/TRenameBatch.h"
#include "model/TFileInfoList.h"
#include "platform/FileOps.h"

#include "FolderProbe.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TempFolder/d/d/.../d, one photo IMG_nnnnn.jpg on each level, made through folder
// descriptors (no path is walked from the top), with a record per photo as the analysis
// leaves it; the deepest photo has the earliest date, so the run meets it first.
struct TDeepTree {
    explicit TDeepTree(int depth)
    {
        TDateTime first = 0;
        TryEncodeDateTime({2008, 9, 11, 0, 0, 0, 0}, first);
        std::string folder = Temp.Dir();
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth; ++level) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%05d", level);
            ::close(::openat(fd, (std::string(name) + ".jpg").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            struct stat st {};
            ::fstatat(fd, (std::string(name) + ".jpg").c_str(), &st, AT_SYMLINK_NOFOLLOW);

            auto record = std::make_unique<TFileInfo>();
            record->IsValid = true;
            record->Status = TFileStatus::fsPending;
            record->Dir = folder;
            record->BaseName = name;
            record->Ext = ".jpg";
            record->ExifDate = ShiftDateTime(first, std::int64_t{depth - level} * 3607);
            record->HasExifDate = true;
            record->Identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                static_cast<std::uint64_t>(st.st_size),
                                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
            PathBytes += record->Dir.size() + record->BaseName.size() + record->Ext.size();
            List.AddRecord(std::move(record));
            Levels.push_back(fd);

            ::mkdirat(fd, "d", 0755);
            fd = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folder += "d/";
        }
        ::close(fd);
        List.SetDatePattern("YYYYMMDD.HHMMSS");
    }
    // Taken down from the deepest level through the descriptors: a path beyond PATH_MAX
    // cannot be removed by its text.
    ~TDeepTree()
    {
        for (auto level = Levels.rbegin(); level != Levels.rend(); ++level) {
            RemoveFilesAt(*level);
            ::unlinkat(*level, "d", AT_REMOVEDIR);
            ::close(*level);
        }
    }
    TDeepTree(const TDeepTree &) = delete;
    TDeepTree &operator=(const TDeepTree &) = delete;

    TempFolder Temp;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
    TFileInfoList &List = Batch.List();
    std::vector<int> Levels;   // each level's folder, open (for the floor)
    std::size_t PathBytes = 0; // the length of every photo's path, added up
};

// Levels as items, and the rate at which the photos' path texts went by.
void CountLevels(benchmark::State &state, int depth, std::size_t pathBytes)
{
    state.SetItemsProcessed(state.iterations() * depth);
    state.counters["path_bytes"] =
        benchmark::Counter(static_cast<double>(pathBytes) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void DeepTreeRun(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0));
    std::size_t pathBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<TDeepTree>(depth);
        pathBytes = tree->PathBytes;
        state.ResumeTiming();

        const TRunResult result = tree->Batch.Perform(tree->Batch.MakePlan(), {[] {}, [] { return false; }, nullptr});

        state.PauseTiming();
        if (result.Succeeded != depth)
            state.SkipWithError("not every photo was renamed");
        tree.reset();
        state.ResumeTiming();
    }
    CountLevels(state, depth, pathBytes);
}

// The dry run: the plan alone.
void DeepTreeDryRun(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0));
    auto tree = std::make_unique<TDeepTree>(depth);
    for (auto _ : state) {
        const TRunPlan plan = tree->Batch.MakePlan();
        benchmark::DoNotOptimize(plan);
    }
    CountLevels(state, depth, tree->PathBytes);
}

// The floor: each photo renamed by a bare renameat2 relative to its level's open folder.
void DeepTreeRenameat2Floor(benchmark::State &state)
{
    const int depth = static_cast<int>(state.range(0));
    std::size_t pathBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<TDeepTree>(depth);
        pathBytes = tree->PathBytes;
        state.ResumeTiming();

        int renamed = 0;
        for (int level = 0; level < depth; ++level) {
            char from[32], to[32];
            std::snprintf(from, sizeof from, "IMG_%05d.jpg", level);
            std::snprintf(to, sizeof to, "P%05d.jpg", level);
            renamed += ::renameat2(tree->Levels[level], from, tree->Levels[level], to, RENAME_NOREPLACE) == 0;
        }

        state.PauseTiming();
        if (renamed != depth)
            state.SkipWithError("not every photo was renamed");
        tree.reset();
        state.ResumeTiming();
    }
    CountLevels(state, depth, pathBytes);
}

// A journal of a run of count renames, every one undone: header, then per photo its intent,
// its outcome and its undo mark, as the run and the undo write them.
std::string WriteUndoneJournal(const TempFolder &temp, int count)
{
    const std::string path = temp.Dir() + "undone.journal";
    std::ofstream out(path);
    out << "quillmark-journal 2\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
        std::snprintf(
            line, sizeof line,
            "I R 1 2049 %d 4096 1221141909000000000 /photos/d%02d/IMG_%06d.jpg /photos/d%02d/P%06d.jpg 12345\n",
            1000 + i, i % 100, i, i % 100, i);
        out << line;
        std::snprintf(line, sizeof line,
                      "D 2049 %d 4096 1221141909000000000 /photos/d%02d/IMG_%06d.jpg /photos/d%02d/P%06d.jpg\n",
                      1000 + i, i % 100, i, i % 100, i);
        out << line;
    }
    for (int i = count - 1; i >= 0; --i) {
        std::snprintf(line, sizeof line, "U /photos/d%02d/IMG_%06d.jpg /photos/d%02d/P%06d.jpg\n", i % 100, i, i % 100,
                      i);
        out << line;
    }
    return path;
}

void JournalReRead(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    TempFolder temp;
    const std::string path = WriteUndoneJournal(temp, count);
    for (auto _ : state) {
        std::vector<TRunJournalEntry> entries;
        int damagedLine = 0;
        const TFailure failure = TJournalFile::Read(path, entries, damagedLine);
        if (failure.Failed() || !entries.empty())
            state.SkipWithError("the journal did not read as wholly undone");
    }
    state.SetItemsProcessed(state.iterations() * count * 3);
}

// The floor: the same file's lines read.
void JournalLinesFloor(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    TempFolder temp;
    const std::string path = WriteUndoneJournal(temp, count);
    for (auto _ : state) {
        std::ifstream in(path);
        std::string line;
        std::size_t lines = 0;
        while (std::getline(in, line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * count * 3);
}

} // namespace

BENCHMARK(DeepTreeRenameat2Floor)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DeepTreeDryRun)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DeepTreeRun)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(JournalLinesFloor)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(JournalReRead)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
