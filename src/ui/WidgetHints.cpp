// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WidgetHints.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// Gives widgets their hints, and builds drop-down lists that get theirs the same way.
void SetHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

QComboBox *MakeDropDownList(QWidget *parent, int width, const QStringList &items, const QString &hint)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    // The size hint depends on the items, so they go in first; a width of 80 with a hint of 96
    // gives 96.
    box->setFixedWidth(std::max(width, box->sizeHint().width()));
    box->setCurrentIndex(0);
    SetHint(box, hint);
    return box;
}
