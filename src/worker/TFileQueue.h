// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileNameObject.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The window's first-in first-out queue of paths for the analysis worker. The UI thread
// pushes, the worker takes; one lock guards the items and is held only for a push or a take,
// never while anyone waits for the UI thread. An item belongs to the queue until taken; items
// left in it are released with it.
class TFileQueue {
public:
    TFileQueue() = default;
    TFileQueue(const TFileQueue &) = delete;
    TFileQueue &operator=(const TFileQueue &) = delete;

    // Appends the item and wakes a worker blocked in WaitForItem.
    void Push(std::unique_ptr<TFileNameObject> item);

    // Appends an item for each path, in their order, with one wake-up: a folder of 100,000
    // photos is queued at once when its scan ends. The items are made before the lock is
    // taken, from the paths moved in, so that the worker is not kept waiting while they are.
    void Push(std::vector<std::string> paths);

    // Puts items taken but never handed over back in front of the queue, in their order, as
    // if they had not been taken.
    void PutBack(std::vector<std::unique_ptr<TFileNameObject>> items);

    // The oldest item, or null when the queue is empty. Never blocks.
    std::unique_ptr<TFileNameObject> Take();

    // Blocks until an item is queued or stopRequested() is true. stopRequested is checked
    // under the lock, so a stop flag set before Wake() is called cannot be missed.
    void WaitForItem(const std::function<bool()> &stopRequested);

    // Wakes WaitForItem to look at its stop request again.
    void Wake();

    std::size_t Count() const;

private:
    mutable std::mutex Lock;
    std::condition_variable ItemOrStop;
    std::deque<std::unique_ptr<TFileNameObject>> Items;
};
