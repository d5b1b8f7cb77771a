// SPDX-License-Identifier: GPL-3.0-or-later
// The folder scan over 100,000 files in 1,000 folders, against a plain recursive walk with
// std::filesystem over the same tree in the same process. The scan sorts each folder and
// reports every entry through its callbacks; both must stay linear in the number of entries.

#include "base/PhotoExtensions.h"
#include "platform/DirectoryScanner.h"

#include "PhotoTree.h"

#include <benchmark/benchmark.h>

namespace {

void ScanDirectory(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const TempFolder &tree = PhotoTree(static_cast<int>(state.range(1)), files);
    int events = 0;
    for (auto _ : state) {
        std::vector<std::string> found;
        TDirectoryScanner scanner(PhotoExtensions(), true,
                                  {[] { return false; }, [&] { ++events; }, [](const std::string &) {}});
        scanner.Scan(tree.Dir(), found);
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * files);
}

// The floor: visit every entry and keep the photos' paths, in whatever order the disk gives.
void PlainRecursiveWalk(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const TempFolder &tree = PhotoTree(static_cast<int>(state.range(1)), files);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPhotoWalk(tree).data());
    state.SetItemsProcessed(state.iterations() * files);
}

} // namespace

BENCHMARK(PlainRecursiveWalk)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(ScanDirectory)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
