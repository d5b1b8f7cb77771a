// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

// Told synchronously, on the UI thread, of every record added, renamed or removed.
class IFileListObserver {
public:
    virtual void ItemChanged(TFileInfo *record, TListChange change) = 0;

protected:
    ~IFileListObserver() = default;
};
