// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TQtUiThreadCaller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

namespace {

// How long the shutdown waits for the thread before it looks for a call to run. The worker
// makes at most one call after it has been asked to stop (the hand-over of the files it had
// finished), so this bounds the extra time of a shutdown to a few slices.
constexpr int ServeSliceMs = 5;

} // namespace

TQtUiThreadCaller::TQtUiThreadCaller(QObject *parent) : QObject(parent)
{
}

void TQtUiThreadCaller::RunAndWait(const std::function<void()> &call)
{
    // A blocking queued call is posted as an event to this object and the caller waits until
    // the event has been handled; events to one object are handled in the order posted.
    QMetaObject::invokeMethod(
        this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void TQtUiThreadCaller::Post(std::function<void()> call)
{
    // Posted as the same kind of event to the same object, so it keeps its place among the
    // blocking calls, and the shutdown's wait serves it too.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void TQtUiThreadCaller::WaitServing(QThread &thread)
{
    // Only the calls posted to this object run meanwhile, not the whole event queue: this runs
    // in the window's destructor, where a timer, paint or input handler of a half-released
    // window must not run.
    while (!thread.wait(QDeadlineTimer(ServeSliceMs)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
