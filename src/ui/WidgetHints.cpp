// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/WidgetHints.h"

#include <QWidget>

void SetHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}
