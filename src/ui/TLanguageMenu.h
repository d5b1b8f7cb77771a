// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/TLanguage.h"

#include <QMenu>

class QAction;

// The "语言" submenu: follow the system, 中文 or English, one of them checked. The languages
// are named in their own words, so that a user who cannot read the window still finds theirs.
class TLanguageMenu : public QMenu {
    Q_OBJECT

public:
    TLanguageMenu(TLanguageChoice current, QWidget *parent);

    TLanguageChoice Current() const { return Checked; }
    QAction *ActionFor(TLanguageChoice choice) const;

signals:
    // The user picked another choice than the checked one.
    void Chosen(TLanguageChoice choice);

private:
    QAction *System;
    QAction *Chinese;
    QAction *English;
    TLanguageChoice Checked;
};
