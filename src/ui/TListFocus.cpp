// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TListFocus.h"

#include <QApplication>

// Notes the focused widget and later gives it the keyboard back.
TListFocus::TListFocus(QWidget &window) : Window(window)
{
}

QPointer<QWidget> TListFocus::Remember() const
{
    return QApplication::focusWidget();
}

void TListFocus::Restore(const QPointer<QWidget> &focused) const
{
    // The pointer turns null if the widget was destroyed meanwhile.
    if (focused && focused->window() == &Window && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}
