// SPDX-License-Identifier: GPL-3.0-or-later
// "添加目录" through the window over 100,000 files in 1,000 folders, against a plain recursive
// walk with std::filesystem over the same tree in the same process. The window's scan handles
// the pending events at every entry and writes every photo found into the status window, then
// queues what it found; it must stay linear in the number of entries. The dialogs are
// answered by the window's seams and the worker is stopped before the first scan, so only the
// scan and the queueing are measured; the queue is emptied between iterations, untimed.

#include "ui/TMainForm.h"
#include "ui/TSelectOptionForm.h"

#include "PhotoTree.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>

#include <memory>

namespace {

void PlainDirectoryWalk(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const TempFolder &tree = PhotoTree(static_cast<int>(state.range(1)), files);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPhotoWalk(tree).data());
    state.SetItemsProcessed(state.iterations() * files);
}

void AddFolderThroughTheWindow(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const TempFolder &tree = PhotoTree(static_cast<int>(state.range(1)), files);
    TMainForm::FolderPresenter = [&tree](const QString &, QString &folder) {
        folder = QString::fromStdString(tree.Path().string());
        return true;
    };
    TMainForm::SubdirsPresenter = [](bool &includeSubdirs) {
        includeSubdirs = true;
        return TSelectOptionForm::mrOk;
    };
    auto form = std::make_unique<TMainForm>();
    form->ParseThread->Shutdown();

    std::size_t queued = 0;
    for (auto _ : state) {
        form->acJoinDir->trigger();
        state.PauseTiming();
        queued = 0;
        while (form->FileQueue->Take())
            ++queued;
        state.ResumeTiming();
    }
    state.counters["queued"] = static_cast<double>(queued);
    state.SetItemsProcessed(state.iterations() * files);

    form.reset();
    TMainForm::FolderPresenter = nullptr;
    TMainForm::SubdirsPresenter = nullptr;
}

} // namespace

BENCHMARK(PlainDirectoryWalk)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(AddFolderThroughTheWindow)->Args({10000, 100})->Args({100000, 1000})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The window needs a platform; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
