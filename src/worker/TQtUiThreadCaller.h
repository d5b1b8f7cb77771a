// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "worker/IUiThreadCaller.h"

#include <QObject>

#include <memory>
#include <vector>

// Runs the worker's calls through the Qt event loop of the thread this object lives on, which
// must be the UI thread: create it there, before the worker starts, and keep it until the
// worker has been shut down. The calls then run wherever the UI thread handles its events: the
// main loop, modal dialogs, and every processEvents() of the folder scan and the run.
class TQtUiThreadCaller : public QObject, public IUiThreadCaller {
    Q_OBJECT

public:
    explicit TQtUiThreadCaller(QObject *parent = nullptr);

    void RunAndWait(const std::function<void()> &call) override;
    void Post(std::function<void()> call) override;
    // Runs only the worker's calls while it waits, no other event: nothing else of the
    // window may run during its shutdown. Calls held are run too.
    void WaitServing(QThread &thread) override;

    // On the UI thread. While held, a call that comes is kept (a worker that waits for it goes
    // on waiting; one that posted it waits at its next hand-over), and Release runs the calls
    // kept in the order they came. The window holds them while it makes and performs a run's
    // plan with its events handled in between, so that no record is listed, and no name
    // given, under the run.
    void Hold();
    void Release();

private:
    struct TPendingCall;
    // Runs the call now, or keeps it while held.
    void Serve(std::shared_ptr<TPendingCall> call);

    bool Held = false;
    std::vector<std::shared_ptr<TPendingCall>> Kept;
};
