// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TCommandBar.h"

#include "ui/Pictures.h"
#include "ui/WidgetHints.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

// Builds the band in one pass: a tool bar fills the frame, each action becomes a fixed-size button
// on it, and ComposeInfoStrip then makes the strip that goes in as the bar's last widget. The
// strip takes ToolBar1 as its parent, so the bar must exist before that call. Clicks travel
// through the actions, which are neither created nor owned here. The about action must not be
// null, since its texts are read during construction.
TCommandBar::TCommandBar(std::initializer_list<std::initializer_list<QAction *>> groups, QAction *about,
                         QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setMinimumHeight(BandHeight);
    auto *band = new QHBoxLayout(this);
    band->setContentsMargins(1, 1, 1, 1);
    band->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setAccessibleName(tr("工具栏"));
    // A tool bar's buttons take no focus by default; Tab reaches these, so that a command
    // without a menu entry ("刷新", "关闭") has a way for the keyboard besides its key.
    for (const auto &group : groups) {
        for (QAction *action : group) {
            ToolBar1->addAction(action);
            // The bar makes the button itself in addAction, so it can be looked up only after that
            // call.
            QWidget *button = ToolBar1->widgetForAction(action);
            button->setFixedSize(ButtonWidth, ButtonHeight);
            button->setFocusPolicy(Qt::TabFocus);
        }
        // Also added after the last group, where it parts the buttons from the info strip.
        ToolBar1->addSeparator();
    }

    ComposeInfoStrip(about);
    ToolBar1->addWidget(pnlInfo);
    band->addWidget(ToolBar1);
}

void TCommandBar::ComposeInfoStrip(QAction *about)
{
    pnlInfo = new QWidget(ToolBar1);
    // Expanding in width, so the strip takes the room the command buttons leave.
    pnlInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pnlInfo->setFixedHeight(ButtonHeight + 1);
    auto *strip = new QHBoxLayout(pnlInfo);
    strip->setContentsMargins(1, 0, 0, 0);
    strip->setSpacing(2);

    mmHelp = new QPlainTextEdit(pnlInfo);
    mmHelp->setReadOnly(true);
    mmHelp->setFrameStyle(QFrame::Box | QFrame::Plain);
    mmHelp->setFixedHeight(34);
    mmHelp->setMinimumWidth(60);
    mmHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmHelp->setFocusPolicy(Qt::NoFocus);
    mmHelp->setAccessibleName(tr("提示"));
    mmHelp->document()->setDocumentMargin(1);
    // Background and text both come from the theme's tooltip pair; changing only one could leave
    // the tip unreadable.
    QPalette tipColours = mmHelp->palette();
    tipColours.setColor(QPalette::Base, tipColours.color(QPalette::ToolTipBase));
    tipColours.setColor(QPalette::Text, tipColours.color(QPalette::ToolTipText));
    mmHelp->setPalette(tipColours);
    // The only item with a stretch factor: spare width goes to the tip, while the rule and the
    // About button keep their fixed sizes.
    strip->addWidget(mmHelp, 1, Qt::AlignVCenter);

    Bevel1 = new QFrame(pnlInfo);
    Bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Bevel1->setFixedSize(2, ButtonHeight);
    strip->addWidget(Bevel1, 0, Qt::AlignBottom);
    strip->addSpacing(3);

    // The About button keeps its own picture, so it triggers the command instead of taking
    // the command's picture and caption.
    SpeedButton1 = new QToolButton(pnlInfo);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setIcon(QIcon(AboutButtonPicture()));
    SpeedButton1->setIconSize(QSize(32, 32));
    SpeedButton1->setFixedSize(40, ButtonHeight + 1);
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
    // A picture alone says nothing to a screen reader.
    SpeedButton1->setAccessibleName(about->iconText());
    // The name and hint are read once here; a later change to the action's texts does not reach
    // this button.
    SetHint(SpeedButton1, about->statusTip());
    // trigger() does nothing while the action is disabled, though the button itself does not look
    // disabled.
    connect(SpeedButton1, &QToolButton::clicked, about, &QAction::trigger);
    strip->addWidget(SpeedButton1, 0, Qt::AlignBottom);
}
