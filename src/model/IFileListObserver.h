// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <cstddef>

// Told synchronously, on the UI thread, of every record added, renamed or removed, while its
// registration (TFileInfoList::AddObserver) lives.
class IFileListObserver {
public:
    virtual void ItemChanged(TFileInfo *record, TListChange change) = 0;
    // A series of additions begins (TFileInfoList::BeginAdding): the list expects to hold about
    // count records soon, so room for them can be made now, while little is held, rather than
    // all at once at some later record.
    virtual void AddingBegins(std::size_t /*count*/) {}
    // The series has ended: an observer that gathered the additions may act on them now, once.
    virtual void AddingEnded() {}

protected:
    ~IFileListObserver() = default;
};
