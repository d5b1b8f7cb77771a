// SPDX-License-Identifier: GPL-3.0-or-later

#include "ListChangeSpy.h"

#include <utility>

// Runs the callback within the notification itself when the change equals the watched one,
// whichever record it concerns.
ListChangeSpy::ListChangeSpy(TListChange watched, std::function<void()> onChange)
    : Watched(watched), OnChange(std::move(onChange))
{
}

void ListChangeSpy::ItemChanged(TFileInfo *, TListChange change)
{
    if (change == Watched)
        OnChange();
}
