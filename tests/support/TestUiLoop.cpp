// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestUiLoop.h"

#include <QThread>

#include <cassert>

// Runs queued calls on one thread, which starts here and takes them from the front of Jobs.
// RunAndWait queues a job on the caller's stack and blocks until it is done, while Post queues one
// the loop owns and returns at once. Lock guards the queues, the flags and the run count. Loop is
// the last member, so all that Serve uses exists before the thread starts.
TestUiLoop::TestUiLoop() : Loop([this] { Serve(); })
{
}

TestUiLoop::~TestUiLoop()
{
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
    }
    Queued.notify_all();
    Loop.join();
}

void TestUiLoop::RunAndWait(const std::function<void()> &call)
{
    // On the loop's own thread this would wait for a job that only that thread can run.
    assert(!OnLoopThread());
    TJob job;
    job.Call = &call;
    std::unique_lock<std::mutex> lock(Lock);
    Jobs.push_back(&job);
    Queued.notify_all();
    Finished.wait(lock, [&job] { return job.Done; });
}

void TestUiLoop::Post(std::function<void()> call)
{
    assert(!OnLoopThread());
    auto job = std::make_unique<TJob>();
    job->Posted = std::move(call);
    job->Call = &job->Posted;
    const std::lock_guard<std::mutex> guard(Lock);
    Jobs.push_back(job.get());
    PostedJobs.push_back(std::move(job));
    Queued.notify_all();
}

// Called from inside a running job, so Serve cannot take further jobs meanwhile; this loop does it
// instead, or a worker blocked in RunAndWait would never end.
void TestUiLoop::WaitServing(QThread &thread)
{
    if (OnLoopThread()) {
        // finished is emitted after isRunning() has turned false; taking the lock before the
        // notification orders it after the waiter's last look at isRunning().
        const QMetaObject::Connection connection = QObject::connect(&thread, &QThread::finished, [this] {
            {
                const std::lock_guard<std::mutex> guard(Lock);
            }
            Queued.notify_all();
        });
        std::unique_lock<std::mutex> lock(Lock);
        for (;;) {
            Queued.wait(lock, [&] { return !Jobs.empty() || !thread.isRunning(); });
            // Jobs come first: an empty queue here means that the thread has ended.
            if (Jobs.empty())
                break;
            TJob *job = Jobs.front();
            Jobs.pop_front();
            RunJob(*job, lock);
        }
        lock.unlock();
        QObject::disconnect(connection);
    }
    thread.wait();
}

bool TestUiLoop::WaitForQueuedCall(std::chrono::milliseconds deadline)
{
    assert(OnLoopThread());
    std::unique_lock<std::mutex> lock(Lock);
    return Queued.wait_for(lock, deadline, [this] { return !Jobs.empty(); });
}

int TestUiLoop::CallsRun()
{
    const std::lock_guard<std::mutex> guard(Lock);
    return Runs;
}

void TestUiLoop::Serve()
{
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
        Queued.wait(lock, [this] { return !Jobs.empty() || Stopping; });
        // Stopping ends the loop only once the queue is empty.
        if (Jobs.empty())
            return;
        TJob *job = Jobs.front();
        Jobs.pop_front();
        RunJob(*job, lock);
    }
}

void TestUiLoop::RunJob(TJob &job, std::unique_lock<std::mutex> &lock)
{
    // The call runs unlocked, so that other threads can queue jobs and the call itself can use
    // WaitForQueuedCall or WaitServing.
    lock.unlock();
    (*job.Call)();
    lock.lock();
    // A waiting caller's job lies on its stack and may vanish once Done is set and the lock
    // released, so job is not touched after that.
    job.Done = true;
    ++Runs;
    // Posted calls run in the order posted, so the one just run is the oldest still held.
    if (!PostedJobs.empty() && PostedJobs.front().get() == &job)
        PostedJobs.pop_front();
    Finished.notify_all();
}
