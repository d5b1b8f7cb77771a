// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

#include <initializer_list>

class QAction;
class QPlainTextEdit;
class QToolBar;
class QToolButton;

// The main window's command band `CoolBar1`: the tool bar `ToolBar1` with a button per command,
// and at its end `pnlInfo`, which holds the rotating tip `mmHelp`, the rule `Bevel1` and the
// About button `SpeedButton1`. The bar owns these controls; the window owns the commands.
class TCommandBar : public QFrame {
    Q_OBJECT

public:
    // The band's height and the size of each command button.
    static constexpr int BandHeight = 38;
    static constexpr int ButtonWidth = 55;
    static constexpr int ButtonHeight = 36;

    // One button per command, the groups parted by separators; about is triggered by the
    // picture button at the band's end.
    TCommandBar(std::initializer_list<std::initializer_list<QAction *>> groups, QAction *about, QWidget *parent);

    QToolBar *ToolBar1;
    QWidget *pnlInfo;
    QPlainTextEdit *mmHelp;
    QFrame *Bevel1;
    QToolButton *SpeedButton1;

private:
    void ComposeInfoStrip(QAction *about);
};
