// SPDX-License-Identifier: GPL-3.0-or-later

#include "worker/TFileQueue.h"

#include <iterator>
#include <utility>

// Moves ownership of path items between threads through a deque guarded by one mutex. Additions go
// to the back, or to the front when taken items are returned, and are signalled only after the
// lock is released. Take never waits, so a consumer takes until it gets null and then blocks in
// WaitForItem.
void TFileQueue::Push(std::unique_ptr<TFileNameObject> item)
{
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Items.push_back(std::move(item));
    }
    ItemOrStop.notify_one();
}

void TFileQueue::Push(std::vector<std::string> paths)
{
    if (paths.empty())
        return;
    std::vector<std::unique_ptr<TFileNameObject>> items;
    items.reserve(paths.size());
    for (std::string &path : paths)
        items.push_back(std::make_unique<TFileNameObject>(std::move(path)));
    {
        const std::lock_guard<std::mutex> guard(Lock);
        Items.insert(Items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    ItemOrStop.notify_one();
}

void TFileQueue::PutBack(std::vector<std::unique_ptr<TFileNameObject>> items)
{
    if (items.empty())
        return;
    {
        const std::lock_guard<std::mutex> guard(Lock);
        // One range insert keeps the order: with C queued, returning A and B gives A, B, C, while
        // pushing them to the front singly would give B, A, C.
        Items.insert(Items.begin(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    ItemOrStop.notify_one();
}

std::unique_ptr<TFileNameObject> TFileQueue::Take()
{
    const std::lock_guard<std::mutex> guard(Lock);
    if (Items.empty())
        return nullptr;
    std::unique_ptr<TFileNameObject> item = std::move(Items.front());
    Items.pop_front();
    return item;
}

void TFileQueue::WaitForItem(const std::function<bool()> &stopRequested)
{
    std::unique_lock<std::mutex> guard(Lock);
    // Checked before sleeping and after each wake-up, so spurious ones are harmless. stopRequested
    // must not call the queue: the mutex is held and not recursive.
    ItemOrStop.wait(guard, [&] { return !Items.empty() || stopRequested(); });
}

void TFileQueue::Wake()
{
    // Taking the lock orders this wake after any waiter's last look at the stop flag: a
    // waiter either saw the flag already or is parked and gets the notification.
    {
        const std::lock_guard<std::mutex> guard(Lock);
    }
    ItemOrStop.notify_all();
}

std::size_t TFileQueue::Count() const
{
    const std::lock_guard<std::mutex> guard(Lock);
    return Items.size();
}
