// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMessageBox>
#include <QString>

// What the window lends the classes of its jobs (adding files, the run and the undo): its one
// message box, its status bar and the lock on its controls. The window implements it; a test
// implements it with a recorder, so that each job is tried without the window.
class IWindowHost {
public:
    // An application-modal box with the program's title, the icon and one OK button; returns the
    // button pressed.
    virtual int ShowMessageBox(const QString &text, QMessageBox::Icon icon) = 0;
    // Panel 0 takes hints, details and summaries; panel 1 the counts and the save location.
    virtual void SetStatusText(int panel, const QString &text) = 0;
    // True locks the commands and options for a long operation that handles events between its
    // items (a scan, a run, an undo); false unlocks them. Calls nest, each true with its false.
    virtual void SetBusy(bool busy) = 0;

protected:
    ~IWindowHost() = default;
};
