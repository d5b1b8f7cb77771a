// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

// Where the files that TFileAdder finds go: the window queues them for its worker. A test
// records them instead.
class IAddingTarget {
public:
    // Whether videos are taken along with photos (the window's "包括视频").
    virtual bool VideosTaken() const = 0;
    // Queues the paths for analysis in their order; none, nothing.
    virtual void QueueFiles(std::vector<std::string> paths) = 0;
    // A folder's photos are all queued: the counts in the status bar are said again.
    virtual void FolderAdded() = 0;

protected:
    ~IAddingTarget() = default;
};
