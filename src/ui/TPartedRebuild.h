// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfoList.h"

#include <QObject>
#include <QTimer>

// Gives the list's names again a part at a time from the event loop, with the window's events
// handled between the parts: the rebuild at the end of an adding, which took a fifth of a
// second at 100,000 photos when made in one step. A rebuild that anyone else starts meanwhile
// (a run's plan, a changed naming option) takes the names over, and this one stops at its next
// part; a record taken out meanwhile starts it afresh (TFileInfoList::TRebuild).
class TPartedRebuild : public QObject {
public:
    // list is not owned and must outlive this object.
    explicit TPartedRebuild(TFileInfoList &list);

    // Starts the rebuild, afresh when one is under way; its parts follow from the event loop.
    void Start();
    bool Running() const { return NextPart.isActive(); }

private:
    void ContinuePart();

    TFileInfoList &List;
    TFileInfoList::TRebuild Rebuild;
    QTimer NextPart;
};
