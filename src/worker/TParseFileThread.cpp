// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TParseFileThread.h"

#include <algorithm>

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

void TParseFileThread::AddObserver(IParseObserver *observer)
{
    if (std::find(Observers.begin(), Observers.end(), observer) == Observers.end())
        Observers.push_back(observer);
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
        std::vector<TCycle> cycles = AnalyseSome();
        if (!cycles.empty()) {
            UiCaller.RunAndWait([this, &cycles] { HandOver(cycles); });
            continue;
        }
        // The queue ran dry: said once, then the worker sleeps until the next push.
        UiCaller.RunAndWait([this] {
            for (IParseObserver *observer : Observers)
                observer->FileParsed(std::string(), TParseStatus::psIdle);
        });
        FileQueue.WaitForItem([this] { return isInterruptionRequested(); });
    }
}

std::vector<TParseFileThread::TCycle> TParseFileThread::AnalyseSome()
{
    std::vector<TCycle> cycles;
    const auto handOverAt = std::chrono::steady_clock::now() + HandOverAfter;
    do {
        std::unique_ptr<TFileNameObject> item;
        bool active = false;
        {
            // A path taken while active is finished even if the worker is switched off the
            // moment after: the queue shows it gone, and a caller counts on its report.
            const std::lock_guard<std::mutex> guard(TakeLock);
            item = FileQueue.Take();
            active = Active.load();
        }
        if (!item)
            break;
        TCycle &cycle = cycles.emplace_back();
        if (active) {
            cycle.Path = std::move(item->FileName);
            cycle.Status = StatusOf(ParseFile(cycle.Path, cycle.Record));
        }
    } while (!isInterruptionRequested() && std::chrono::steady_clock::now() < handOverAt);
    return cycles;
}

int TParseFileThread::ParseFile(const std::string &path, std::unique_ptr<TFileInfo> &record)
{
    if (Batch.PathIndex().Contains(path))
        return 0;
    return Builder.Build(path, record);
}

void TParseFileThread::HandOver(std::vector<TCycle> &cycles)
{
    for (TCycle &cycle : cycles) {
        // A path listed since the worker looked (a record of an earlier cycle, the same file
        // reached by another path: a folder named twice, a link to it) is listed once: the
        // batch compares the file itself.
        if (cycle.Record && (Batch.PathIndex().Contains(cycle.Path) || !Batch.Add(std::move(cycle.Record))))
            cycle.Status = TParseStatus::psIgnored;
        cycle.Record.reset();
        for (IParseObserver *observer : Observers)
            observer->FileParsed(cycle.Path, cycle.Status);
    }
}
