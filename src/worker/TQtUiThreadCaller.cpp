// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TQtUiThreadCaller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QSemaphore>
#include <QThread>

namespace {

// How long the shutdown waits for the thread before it looks for a call to run. The worker
// makes at most one call after it has been asked to stop (the hand-over of the files it had
// finished), so this bounds the extra time of a shutdown to a few slices.
constexpr int ServeSliceMs = 5;

} // namespace

// A call on its way to the UI thread. A worker that waits for it (RunAndWait) waits until the
// last reference is gone: after the call ran, or when the event that carried it was dropped
// unhandled (as Qt's blocking connection lets its caller go), so that the worker cannot be left
// waiting for good. A posted call travels with its own copy and has no one waiting.
struct TQtUiThreadCaller::TPendingCall {
    std::function<void()> Posted;
    const std::function<void()> *Call;
    QSemaphore *Done;
    TPendingCall(const std::function<void()> *call, QSemaphore *done) : Call(call), Done(done) {}
    explicit TPendingCall(std::function<void()> posted) : Posted(std::move(posted)), Call(&Posted), Done(nullptr) {}
    TPendingCall(const TPendingCall &) = delete;
    TPendingCall &operator=(const TPendingCall &) = delete;
    ~TPendingCall()
    {
        if (Done)
            Done->release();
    }
};

TQtUiThreadCaller::TQtUiThreadCaller(QObject *parent) : QObject(parent)
{
}

void TQtUiThreadCaller::RunAndWait(const std::function<void()> &call)
{
    // Posted as an event to this object, and events to one object are handled in the order
    // posted; the worker waits here until the call has run.
    QSemaphore done;
    QMetaObject::invokeMethod(
        this, [this, pending = std::make_shared<TPendingCall>(&call, &done)] { Serve(pending); }, Qt::QueuedConnection);
    done.acquire();
}

void TQtUiThreadCaller::Serve(std::shared_ptr<TPendingCall> call)
{
    if (Held) {
        Kept.push_back(std::move(call));
        return;
    }
    (*call->Call)();
}

void TQtUiThreadCaller::Hold()
{
    Held = true;
}

void TQtUiThreadCaller::Release()
{
    Held = false;
    // A kept call may hand over records and report them, but it cannot add to the kept ones:
    // each worker waits for its own call.
    std::vector<std::shared_ptr<TPendingCall>> kept = std::move(Kept);
    Kept.clear();
    for (std::shared_ptr<TPendingCall> &call : kept) {
        (*call->Call)();
        call.reset();
    }
}

void TQtUiThreadCaller::Post(std::function<void()> call)
{
    // The same kind of event to the same object as RunAndWait's, so it keeps its place among
    // those calls, is kept as they are while held, and the shutdown's wait serves it too.
    QMetaObject::invokeMethod(
        this, [this, pending = std::make_shared<TPendingCall>(std::move(call))] { Serve(pending); },
        Qt::QueuedConnection);
}

void TQtUiThreadCaller::WaitServing(QThread &thread)
{
    // Only the calls posted to this object run meanwhile, not the whole event queue: this runs
    // in the window's destructor, where a timer, paint or input handler of a half-released
    // window must not run.
    Release();
    while (!thread.wait(QDeadlineTimer(ServeSliceMs)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
