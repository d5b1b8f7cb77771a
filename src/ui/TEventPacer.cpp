// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TEventPacer.h"

#include <QCoreApplication>

#include <utility>

// Paces event handling between work items: posted events within EventsMs of the last full turn,
// otherwise another full turn.
TEventPacer::TEventPacer(std::function<void()> beforeTurn) : BeforeTurn(std::move(beforeTurn))
{
}

void TEventPacer::operator()()
{
    // Since is invalid until the first turn, so the first call takes a full one.
    if (Since.isValid() && Since.elapsed() < EventsMs) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    if (BeforeTurn)
        BeforeTurn();
    QCoreApplication::processEvents();
    // Started after the turn, so the turn's own length does not count.
    Since.start();
}
