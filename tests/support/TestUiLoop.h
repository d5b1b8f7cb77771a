// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "worker/IUiThreadCaller.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A stand-in for the window's UI thread: a plain thread that runs the calls handed to it, one
// at a time in the order given. Tests run their "UI thread" steps through RunAndWait as the
// worker does, so the worker meets the same serialisation as under the window.
class TestUiLoop : public IUiThreadCaller {
public:
    TestUiLoop();
    // Runs what is still queued, then ends the loop thread.
    ~TestUiLoop();
    TestUiLoop(const TestUiLoop &) = delete;
    TestUiLoop &operator=(const TestUiLoop &) = delete;

    // From any thread but the loop's own.
    void RunAndWait(const std::function<void()> &call) override;
    void Post(std::function<void()> call) override;

    // On the loop thread: serves calls until thread has ended. From another thread the loop
    // goes on serving by itself, so a plain wait is enough there.
    void WaitServing(QThread &thread) override;

    // On the loop thread, inside a call: waits until another thread has queued a call, without
    // running it, so a test can hold the worker inside a call. False after the deadline.
    bool WaitForQueuedCall(std::chrono::milliseconds deadline);

    bool OnLoopThread() const { return std::this_thread::get_id() == Loop.get_id(); }

    // How many calls other threads have had run so far; shows how a worker groups its calls.
    int CallsRun();

private:
    struct TJob {
        const std::function<void()> *Call = nullptr;
        bool Done = false;
        std::function<void()> Posted; // a posted call's own copy; Call points at it
    };

    void Serve();
    void RunJob(TJob &job, std::unique_lock<std::mutex> &lock);

    std::mutex Lock;
    std::condition_variable Queued;
    std::condition_variable Finished;
    std::deque<TJob *> Jobs;
    std::deque<std::unique_ptr<TJob>> PostedJobs; // owned here until run, in posting order
    bool Stopping = false;
    int Runs = 0;
    std::thread Loop;
};
