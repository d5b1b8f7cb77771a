// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Lets a widget that changes once per file of a long series (the progress dialog of a run, the
// status window of a scan or an analysis, the list's rows, the counts) be drawn once per frame
// instead of once per file, while the window still handles its events between two files, so
// that a cancel is seen after the current one: a change that comes less than a frame after the
// last one drawn holds the widget's painting, and the end of the frame draws its latest state.
// Drawing every file was most of the window's cost per photo.
class TPaintPacer : public QObject {
public:
    // 30 frames a second: as smooth to the eye as a progress bar and a list need, and during
    // a run of 100,000 files each frame of rows drawn costs as much as a few renames.
    static constexpr int FrameMs = 33;

    // widget is not owned and must outlive the pacer. beforeDraw (optional) is called when a
    // held frame ends, before the widget paints again.
    explicit TPaintPacer(QWidget *widget, std::function<void()> beforeDraw = nullptr);

    // Before each change of the widget's content. True when the change is drawn as usual at
    // the next paint; false when the frame is held, so that work done only for the drawing
    // can wait for beforeDraw.
    bool Changed();
    // Ends a held frame at once and draws the widget's latest state. At the end of a series,
    // so that its last state is the one shown.
    void Flush();
    // The widget is shown again after it was hidden: a held frame ends without drawing, and
    // the next change is drawn as usual, as the first of a series.
    void Restart();

private:
    QWidget *Widget;
    std::function<void()> BeforeDraw;
    QTimer FrameEnd;
    QElapsedTimer SinceDrawn;
    bool Holding = false;
};
