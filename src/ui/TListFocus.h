// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

// The window's focus rules: a lock disables controls, and disabling the control that has the
// keyboard sends it on to the next one; the control the user was on gets it back after.
class TListFocus {
public:
    explicit TListFocus(QWidget &window);

    // The control of the window that has the keyboard now, if any: to be given back after a lock.
    [[nodiscard]] QPointer<QWidget> Remember() const;
    // Gives the keyboard back to the control remembered, where it is still in the window and
    // enabled.
    void Restore(const QPointer<QWidget> &focused) const;

private:
    QWidget &Window;
};
