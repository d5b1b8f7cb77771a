// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPaintPacer.h"

#include <QWidget>

TPaintPacer::TPaintPacer(QWidget *widget, std::function<void()> beforeDraw)
    : Widget(widget), BeforeDraw(std::move(beforeDraw))
{
    FrameEnd.setSingleShot(true);
    connect(&FrameEnd, &QTimer::timeout, this, &TPaintPacer::Flush);
}

bool TPaintPacer::Changed()
{
    if (Holding)
        return false;
    if (!SinceDrawn.isValid() || SinceDrawn.elapsed() >= FrameMs) {
        // A new frame: this change is drawn as usual, at the next paint.
        SinceDrawn.start();
        return true;
    }
    // Updates switched off are dropped, not kept: switching them on again repaints the whole
    // widget, with whatever changed meanwhile.
    Widget->setUpdatesEnabled(false);
    Holding = true;
    FrameEnd.start(static_cast<int>(FrameMs - SinceDrawn.elapsed()));
    return false;
}

void TPaintPacer::Flush()
{
    FrameEnd.stop();
    if (!Holding)
        return;
    Holding = false;
    if (BeforeDraw)
        BeforeDraw();
    // Drawn now, not at the next paint: an update posted here was lost when the next change
    // held the frame again before the update was handled, and a widget marked dirty while its
    // updates were off was not drawn again at all, so a series could end showing its first file.
    Widget->setUpdatesEnabled(true);
    Widget->repaint();
    SinceDrawn.start();
}

void TPaintPacer::Restart()
{
    FrameEnd.stop();
    SinceDrawn.invalidate();
    if (!Holding)
        return;
    Holding = false;
    Widget->setUpdatesEnabled(true);
}
