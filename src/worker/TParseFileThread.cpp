// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TParseFileThread.h"

#include <algorithm>

namespace {

TParseStatus StatusOf(int result)
{
    return result < 0 ? TParseStatus::psError : (result == 0 ? TParseStatus::psIgnored : TParseStatus::psDone);
}

} // namespace

TParseFileThread::TParseFileThread(TFileQueue &fileQueue, TRenameBatch &batch, IUiThreadCaller &uiCaller)
    : FileQueue(fileQueue), Batch(batch), UiCaller(uiCaller)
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
        CurrentFile.clear();
        CurrentStatus = TParseStatus::psIdle;
        std::unique_ptr<TFileNameObject> item;
        bool active = false;
        {
            // A path taken while active is finished even if the worker is switched off the
            // moment after: the queue shows it gone, and a caller counts on its report.
            const std::lock_guard<std::mutex> guard(TakeLock);
            item = FileQueue.Take();
            active = Active.load();
        }
        const bool idle = item == nullptr;
        if (!idle) {
            std::string path = std::move(item->FileName);
            item.reset();
            if (active) {
                CurrentStatus = StatusOf(ParseFile(path, CurrentRecord));
                CurrentFile = std::move(path);
            }
        }
        UiCaller.RunAndWait([this] { NotifyObservers(); });
        if (idle)
            FileQueue.WaitForItem([this] { return isInterruptionRequested(); });
    }
}

int TParseFileThread::ParseFile(const std::string &path, std::unique_ptr<TFileInfo> &record)
{
    bool listed = false;
    UiCaller.RunAndWait([&] { listed = Batch.PathIndex().Contains(path); });
    if (listed)
        return 0;

    return Builder.Build(path, record);
}

void TParseFileThread::NotifyObservers()
{
    // The same file reached by another path (a folder named twice, a link to it) is listed
    // once: the batch compares the file itself.
    if (CurrentRecord && !Batch.Add(std::move(CurrentRecord)))
        CurrentStatus = TParseStatus::psIgnored;
    for (IParseObserver *observer : Observers)
        observer->FileParsed(CurrentFile, CurrentStatus);
}
