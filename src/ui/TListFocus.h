// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractItemView;

// The window's selection and focus rules: where the keyboard goes while the window locks its
// controls and where it comes back after, and which row is selected after rows are removed.
//
// Qt hands the keyboard of a control that gets disabled on to the next control in the tab
// order. After the tool bar's commands that is "关闭", whose Space then quits; after the naming
// options it is "包括视频", whose Space unticks the videos. A lock therefore hands the keyboard to
// the list instead, and gives it back to the control the user was on once the lock ends.
class TListFocus {
public:
    TListFocus(QWidget &window, QAbstractItemView &list);

    // The control the user is on: the window's focus widget, which the window keeps also while
    // a message box or a dialog has the keyboard.
    [[nodiscard]] QPointer<QWidget> Remember() const;
    // Gives the keyboard back to the control remembered, where it is still an enabled control
    // of the window; where it is not (a command that stays off), to the list. Nothing where no
    // control was remembered.
    void Restore(const QPointer<QWidget> &focused) const;
    // Runs a change of the controls' enabled states; where it disables the control with the
    // keyboard, the list takes the keyboard, not the next control in the tab order.
    void ChangeEnabling(const std::function<void()> &change) const;

    // The row to select once the rows given are removed from a list of rowsBefore rows: the
    // first row after the first one removed, now in its place, or the last row where none
    // follows; -1 when no row is left.
    static int RowAfterRemoval(const std::vector<int> &removed, int rowsBefore);

private:
    QWidget &Window;
    QAbstractItemView &List;
};
