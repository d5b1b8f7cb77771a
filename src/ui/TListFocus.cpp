// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TListFocus.h"

#include <QAbstractItemView>

#include <algorithm>

TListFocus::TListFocus(QWidget &window, QAbstractItemView &list) : Window(window), List(list)
{
}

QPointer<QWidget> TListFocus::Remember() const
{
    return Window.focusWidget();
}

void TListFocus::Restore(const QPointer<QWidget> &focused) const
{
    if (!focused)
        return;
    // A window that is not active (a message box is up) gives the control the keyboard once it
    // is active again.
    if (focused->window() == &Window && focused->isEnabled() && focused->isVisibleTo(&Window))
        focused->setFocus(Qt::OtherFocusReason);
    else
        List.setFocus(Qt::OtherFocusReason);
}

void TListFocus::ChangeEnabling(const std::function<void()> &change) const
{
    const QPointer<QWidget> focused = Window.focusWidget();
    change();
    if (focused && !focused->isEnabled())
        List.setFocus(Qt::OtherFocusReason);
}

int TListFocus::RowAfterRemoval(const std::vector<int> &removed, int rowsBefore)
{
    const int rowsLeft = rowsBefore - static_cast<int>(removed.size());
    if (removed.empty() || rowsLeft <= 0)
        return -1;
    // The rows before the first removed one keep their places; the one after it moves up.
    const int first = *std::min_element(removed.begin(), removed.end());
    return std::min(first, rowsLeft - 1);
}
