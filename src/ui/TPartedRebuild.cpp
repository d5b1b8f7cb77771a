// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPartedRebuild.h"

#include "ui/TEventPacer.h"

#include <QElapsedTimer>

namespace {

// Records named between two looks at the clock: well under a millisecond's work.
constexpr std::size_t RebuildPart = 256;

} // namespace

TPartedRebuild::TPartedRebuild(TFileInfoList &list) : List(list)
{
    // A zero timer fires once the events pending have been handled.
    NextPart.setSingleShot(true);
    NextPart.setInterval(0);
    connect(&NextPart, &QTimer::timeout, this, &TPartedRebuild::ContinuePart);
}

void TPartedRebuild::Start()
{
    List.StartRebuild(Rebuild);
    NextPart.start();
}

void TPartedRebuild::ContinuePart()
{
    QElapsedTimer part;
    part.start();
    do {
        if (List.ContinueRebuild(Rebuild, RebuildPart)) {
            Rebuild = {};
            return;
        }
    } while (part.elapsed() < TEventPacer::EventsMs);
    NextPart.start();
}
