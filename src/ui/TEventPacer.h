// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>

#include <functional>

// The window's way of handling its events between two items of a long operation (a file of a
// run or an undo, an entry of a folder scan): the events posted to the UI thread (a cancel
// pressed through a queued call, the worker's hand-overs) at every item, and a full turn
// (input, paint, timers) at least every EventsMs, after BeforeTurn. A full turn at every file
// cost more than the rename itself; a cancel by mouse or key is seen within a turn.
class TEventPacer {
public:
    // How long the window works, while it makes a run's plan or runs or undoes files, between
    // two turns of its whole event handling; tests set 0 for a turn after every part of a plan
    // and every file.
    static inline int EventsMs = 5;

    // beforeTurn runs just before each full turn (the progress dialog takes its latest position).
    explicit TEventPacer(std::function<void()> beforeTurn = {});

    // Called between two items.
    void operator()();

private:
    std::function<void()> BeforeTurn;
    QElapsedTimer Since;
};
