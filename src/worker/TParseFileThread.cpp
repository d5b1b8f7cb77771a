// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TParseFileThread.h"

namespace {

TParseStatus StatusOf(int result)
{
    return result < 0 ? TParseStatus::psError : (result == 0 ? TParseStatus::psIgnored : TParseStatus::psDone);
}

} // namespace

TParseFileThread::TParseFileThread(TFileQueue &fileQueue, TRenameBatch &batch, IUiThreadCaller &uiCaller,
                                   std::chrono::milliseconds handOverAfter)
    : FileQueue(fileQueue), Batch(batch), UiCaller(uiCaller), HandOverAfter(handOverAfter)
{
}

TParseFileThread::~TParseFileThread()
{
    Shutdown();
}

void TParseFileThread::SetActive(bool value)
{
    const std::lock_guard<std::mutex> guard(TakeLock);
    Active.store(value);
}

void TParseFileThread::Shutdown()
{
    SetActive(false);
    requestInterruption();
    FileQueue.Wake();
    UiCaller.WaitServing(*this);
}

void TParseFileThread::run()
{
    while (!isInterruptionRequested()) {
        // The series before this one may still be handed over on the UI thread meanwhile.
        TSeries series = AnalyseSome();
        WaitForHandOver();
        if (isInterruptionRequested()) {
            // Nothing of this series reached the list: back into the queue, as if never taken.
            std::vector<std::unique_ptr<TFileNameObject>> items;
            for (TCycle &cycle : series)
                items.push_back(std::move(cycle.Item));
            FileQueue.PutBack(std::move(items));
            InHand -= series.size();
            break;
        }
        if (!series.empty()) {
            // Switched off while this series was made: it is dropped as the rest of the queue
            // is, since the user cancelled before any of it was listed.
            if (!Active.load()) {
                for (TCycle &cycle : series) {
                    cycle.Analysed = false;
                    cycle.Status = TParseStatus::psIdle;
                    cycle.Record.reset();
                }
            }
            PostHandOver(std::move(series));
            continue;
        }
        // Paths pushed while the worker waited for the hand-over belong to the same series: the
        // queue has run dry only when it is still empty now.
        if (FileQueue.Count() != 0)
            continue;
        // The queue ran dry: said once, then the worker sleeps until the next push.
        UiCaller.RunAndWait([this] {
            Observers.Notify(
                [](IParseObserver &observer) { observer.FileParsed(std::string(), TParseStatus::psIdle); });
        });
        FileQueue.WaitForItem([this] { return isInterruptionRequested(); });
    }
    // The posted hand-over refers to this object: the thread ends only after it has run.
    WaitForHandOver();
}

TParseFileThread::TSeries TParseFileThread::AnalyseSome()
{
    TSeries series;
    // Taken a few at a time, so that two threads can share them; one at a time when every
    // file is handed over on its own.
    const std::size_t takeAtOnce = HandOverAfter.count() == 0 ? 1 : FilesTakenAtOnce;
    const auto handOverAt = std::chrono::steady_clock::now() + HandOverAfter;
    do {
        const std::size_t first = series.size();
        bool active = false;
        {
            // The look at Active goes with the take: a switch-off either comes first, and the
            // paths are dropped, or after, and the paths are analysed.
            const std::lock_guard<std::mutex> guard(TakeLock);
            active = Active.load();
            while (series.size() - first < takeAtOnce) {
                // Counted in hand before it leaves the queue, so that a count of both never
                // misses it (HandOver).
                ++InHand;
                std::unique_ptr<TFileNameObject> item = FileQueue.Take();
                if (!item) {
                    --InHand;
                    break;
                }
                series.emplace_back().Item = std::move(item);
            }
        }
        if (series.size() == first)
            break;
        if (active)
            Analyse(series, first);
    } while (!isInterruptionRequested() && std::chrono::steady_clock::now() < handOverAt);
    return series;
}

void TParseFileThread::Analyse(TSeries &series, std::size_t first)
{
    // A path listed already is not read again; the others are analysed as the command line
    // does, on every core, each result going back to its cycle so the order is the queue's.
    std::vector<std::size_t> cycles;
    std::vector<std::string> paths;
    for (std::size_t i = first; i < series.size(); ++i) {
        TCycle &cycle = series[i];
        cycle.Analysed = true;
        cycle.Status = TParseStatus::psIgnored;
        if (!Batch.PathIndex().Contains(cycle.Item->FileName)) {
            cycles.push_back(i);
            paths.push_back(cycle.Item->FileName);
        }
    }
    std::vector<TRenameBatch::TAnalysis> results = TRenameBatch::AnalyseAll(paths, nullptr);
    for (std::size_t k = 0; k < cycles.size(); ++k) {
        TCycle &cycle = series[cycles[k]];
        cycle.Status = StatusOf(results[k].Outcome);
        cycle.Record = std::move(results[k].Record);
    }
}

void TParseFileThread::PostHandOver(TSeries series)
{
    {
        const std::lock_guard<std::mutex> guard(HandOverLock);
        HandOverPending = true;
    }
    // A posted call must be copyable: the series travels in a shared pointer.
    auto posted = std::make_shared<TSeries>(std::move(series));
    UiCaller.Post([this, posted] {
        HandOver(*posted);
        InHand -= posted->size();
        posted->clear();
        {
            const std::lock_guard<std::mutex> guard(HandOverLock);
            HandOverPending = false;
        }
        HandOverRun.notify_all();
    });
}

void TParseFileThread::WaitForHandOver()
{
    std::unique_lock<std::mutex> lock(HandOverLock);
    HandOverRun.wait(lock, [this] { return !HandOverPending; });
}

void TParseFileThread::HandOver(TSeries &series)
{
    static const std::string NoPath;
    // What is still queued or in the worker's hands will mostly be listed too: the list makes
    // room for it now, in one step while it is small, not in long steps at the sizes where its
    // maps would grow. Counted in full: room short by the series being analysed made the next
    // hand-over double it, and the rows of 100,000 photos then held room for 200,000.
    TFileInfoList &list = Batch.List();
    const std::size_t queued = FileQueue.Count();
    list.BeginAdding(static_cast<std::size_t>(list.Count()) + queued + InHand.load());
    // The series ends however the hand-over does, so that its rows are shown.
    struct TEndAdding {
        TFileInfoList &List;
        ~TEndAdding() { List.EndAdding(); }
    } endAdding{list};
    for (TCycle &cycle : series) {
        const std::string &path = cycle.Analysed ? cycle.Item->FileName : NoPath;
        // A path listed since the worker looked (a record of an earlier cycle, the same file
        // reached by another path: a folder named twice, a link to it) is listed once: the
        // batch compares the file itself.
        if (cycle.Record && (Batch.PathIndex().Contains(path) || !Batch.Add(std::move(cycle.Record))))
            cycle.Status = TParseStatus::psIgnored;
        cycle.Record.reset();
        Observers.Notify([&path, &cycle](IParseObserver &observer) { observer.FileParsed(path, cycle.Status); });
    }
}
