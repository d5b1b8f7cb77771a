// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// A control's hint shows as its tooltip and, while the pointer rests on it, in the status bar.
void SetHint(QWidget *widget, const QString &hint);
