// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TObserverList.h"
#include "core/TRenameBatch.h"
#include "model/TFileInfo.h"
#include "worker/IParseObserver.h"
#include "worker/IUiThreadCaller.h"
#include "worker/TFileQueue.h"
#include "worker/TParseStatus.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The background analysis worker: takes paths off the window's queue, reads the file date and,
// for a photo, the EXIF data, builds a record and has the batch list it; every path taken is
// reported to the observers, in queue order. Paths taken together are analysed on every core,
// as the command line does (TRenameBatch::AnalyseAll). It checks for a path listed already in
// the batch's path index, which it may read from its own thread, and reaches the list and the
// observers only through calls run on the UI thread: one call per hand-over of the records made
// in about HandOverAfter of work, or fewer when the queue runs dry first, so that a single added
// photo is listed at once and a long series costs no round trip per photo. The worker does not
// wait for a hand-over to run: it analyses the next series meanwhile, so that the UI thread's
// share and its own run side by side; it waits only before it hands over the next one.
//
// Use, all on the UI thread:
//   TParseFileThread worker(queue, batch, uiCaller);  // not running, inactive
//   auto told = worker.AddObserver(&window);
//   worker.start();                   // one psIdle report follows
//   worker.SetActive(true); queue.Push(...);   // before each push
//   worker.SetActive(false);          // cancel: the rest of the queue is dropped
//   worker.Shutdown();                // at the window's destruction; the destructor also
//                                     // does it, so deleting the worker is enough
// queue, batch and uiCaller are not owned and must outlive the worker.
class TParseFileThread : public QThread {
public:
    // How long the worker analyses before it hands over what it made.
    static constexpr std::chrono::milliseconds DefaultHandOverAfter{10};

    // handOverAfter: zero hands over every file on its own.
    TParseFileThread(TFileQueue &fileQueue, TRenameBatch &batch, IUiThreadCaller &uiCaller,
                     std::chrono::milliseconds handOverAfter = DefaultHandOverAfter);
    // Shuts the thread down as Shutdown does, then releases the EXIF reader.
    ~TParseFileThread() override;
    TParseFileThread(const TParseFileThread &) = delete;
    TParseFileThread &operator=(const TParseFileThread &) = delete;

    // The observer is told of every cycle until the registration ends; held and ended on the UI
    // thread, where the observers are told.
    [[nodiscard]] TObserverRegistration AddObserver(IParseObserver *observer) { return Observers.Add(observer); }

    // Any time, any thread. While inactive the worker drops the paths it takes unanalysed, and
    // a series it finished while the previous one was being handed over is dropped in the same
    // way; a series whose hand-over was under way when it was switched off is still listed.
    void SetActive(bool value);
    bool IsActive() const { return Active.load(); }

    // Switches the worker off, asks its thread to stop, wakes it if it waits on the empty
    // queue and returns once the thread has ended, running meanwhile the calls that the
    // worker makes to the UI thread (the hand-over of the files it has finished, which lists
    // their records and reports them). Never hangs on a worker blocked in such a call. Items
    // still queued stay in the queue, and so do those of a series not yet handed over. Calling
    // it again, or on a worker never started, returns at once.
    void Shutdown();

protected:
    // The thread body (Execute): one cycle per path taken off the queue, each reported, in
    // queue order; an empty queue gives one psIdle report and then blocks until a push or the
    // stop request.
    void run() override;

private:
    // One cycle's outcome, kept until its hand-over. A path dropped unanalysed is reported as
    // psIdle with no path.
    struct TCycle {
        std::unique_ptr<TFileNameObject> Item;
        bool Analysed = false;
        TParseStatus Status = TParseStatus::psIdle;
        std::unique_ptr<TFileInfo> Record;
    };
    using TSeries = std::vector<TCycle>;

    // Takes paths off the queue and analyses them until HandOverAfter has passed, the queue
    // is empty or the stop request comes; empty when the queue was empty at once.
    TSeries AnalyseSome();
    // Analyses the cycles from first on, on the worker thread and, when there are several, on
    // the computer's other cores: each cycle gets its status, and its record when the file is
    // to be listed.
    void Analyse(TSeries &series, std::size_t first);
    // Has the series handed over on the UI thread without waiting for it; HandOverPending
    // stays true until it has run.
    void PostHandOver(TSeries series);
    // On the UI thread, in order: hands each cycle's record to the list, then tells the
    // observers of the cycle in the order of registration.
    void HandOver(TSeries &series);
    // Returns once the series posted last has been handed over.
    void WaitForHandOver();

    TObserverList<IParseObserver> Observers;
    // How many paths the worker takes off the queue at a time, to be analysed on every core:
    // enough to pay for starting the other threads (about 3 ms of work).
    static constexpr std::size_t FilesTakenAtOnce = 256;

    std::atomic<bool> Active{false};
    // The paths taken off the queue and not yet handed over: the series being handed over and
    // the one being analysed. Counted up before a take and down after the hand-over.
    std::atomic<std::size_t> InHand{0};
    // Held by SetActive, and by the worker for a take together with its look at Active: a
    // switch-off comes either before the take, which then drops the path, or after the look,
    // when the file is the worker's to finish. Never held while waiting for anything.
    std::mutex TakeLock;
    TFileQueue &FileQueue;
    TRenameBatch &Batch;
    IUiThreadCaller &UiCaller;
    const std::chrono::milliseconds HandOverAfter;
    std::mutex HandOverLock;
    std::condition_variable HandOverRun;
    bool HandOverPending = false; // under HandOverLock
};
