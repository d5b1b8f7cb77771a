#include "worker/TQtUiThreadCaller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

TQtUiThreadCaller::TQtUiThreadCaller(QObject *parent) : QObject(parent) {}

void TQtUiThreadCaller::RunAndWait(const std::function<void()> &call)
{
    // A blocking queued call is posted as an event to this object and the caller waits until
    // the event has been handled; events to one object are handled in the order posted.
    QMetaObject::invokeMethod(this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void TQtUiThreadCaller::WaitServing(QThread &thread)
{
    // QThread::finished is emitted from the ending thread, so the connection is queued to this
    // object: its arrival is the event that wakes the wait below once the thread has ended.
    // isRunning() turns false before finished is emitted, so an end between the connect and
    // the first check is seen by the check instead.
    bool ended = false;
    const QMetaObject::Connection connection =
        connect(&thread, &QThread::finished, this, [&ended] { ended = true; });
    // processEvents rather than a nested QEventLoop: while the application is quitting (from
    // exit() until its own loop has returned) a nested loop returns at once, and that is just
    // when the window may be destroyed.
    while (!ended && thread.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                        | QEventLoop::ExcludeUserInputEvents);
    disconnect(connection);
    thread.wait();
}
