// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <cstddef>

// Told synchronously, on the UI thread, of every record added, renamed or removed.
class IFileListObserver {
public:
    virtual void ItemChanged(TFileInfo *record, TListChange change) = 0;
    // The list expects to hold about count records soon: room for them can be made now, while
    // little is held, rather than all at once at some later record.
    virtual void Reserve(std::size_t /*count*/) {}

protected:
    ~IFileListObserver() = default;
};
