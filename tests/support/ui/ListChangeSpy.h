// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/IFileListObserver.h"

#include <functional>

// Calls back whenever a record of the work list goes through the one change it watches.
class ListChangeSpy : public IFileListObserver {
public:
    ListChangeSpy(TListChange watched, std::function<void()> onChange);
    void ItemChanged(TFileInfo *record, TListChange change) override;

private:
    TListChange Watched;
    std::function<void()> OnChange;
};
