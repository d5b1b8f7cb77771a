// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

// A control's hint shows as its tooltip and, while the pointer rests on it, in the status bar.
void SetHint(QWidget *widget, const QString &hint);

// A drop-down list of fixed items, the first chosen, at the composed width unless the
// installed font needs more to show the longest item whole; its hint as SetHint gives it.
QComboBox *MakeDropDownList(QWidget *parent, int width, const QStringList &items, const QString &hint);
