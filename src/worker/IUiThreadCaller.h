// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QThread;

// The one way the analysis worker reaches the UI thread: it hands over a call, and either waits
// until the UI thread has run it or goes on with its own work meanwhile. The window's
// implementation is TQtUiThreadCaller (Qt's event loop); the tests use a plain loop thread.
class IUiThreadCaller {
public:
    // On a worker thread: has call run on the UI thread and returns once it has run. Calls run
    // one at a time, in the order in which they were made.
    virtual void RunAndWait(const std::function<void()> &call) = 0;

    // On a worker thread: has call run on the UI thread and returns at once. Posted calls and
    // those of RunAndWait run one at a time, in the order in which they were made.
    virtual void Post(std::function<void()> call) = 0;

    // On the UI thread: returns once thread has ended (at once when it is not running), and
    // meanwhile runs every call that the thread makes or has posted. A bare wait would
    // deadlock against a thread blocked in such a call, each side waiting for the other.
    virtual void WaitServing(QThread &thread) = 0;

protected:
    ~IUiThreadCaller() = default;
};
