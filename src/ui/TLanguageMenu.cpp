// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TLanguageMenu.h"

#include <QAction>
#include <QActionGroup>

// Builds three checkable actions in one exclusive group and emits Chosen when the user picks a
// different one. Checked holds the last choice, apart from the actions' own check marks.
TLanguageMenu::TLanguageMenu(TLanguageChoice current, QWidget *parent) : QMenu(tr("语言"), parent), Checked(current)
{
    auto *group = new QActionGroup(this);
    System = addAction(tr("跟随系统"));
    // Each language by its own name, in every language, as language pickers do.
    Chinese = addAction(QStringLiteral("中文"));
    English = addAction(QStringLiteral("English"));
    for (const TLanguageChoice choice : {TLanguageChoice::System, TLanguageChoice::Chinese, TLanguageChoice::English}) {
        QAction *action = ActionFor(choice);
        action->setCheckable(true);
        action->setChecked(choice == current);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] {
            // Picking the entry already checked still triggers its action, so the comparison keeps
            // Chosen from reporting no change.
            if (choice == Checked)
                return;
            // Stored before the signal, so a directly connected slot that asks Current() gets the
            // new choice.
            Checked = choice;
            emit Chosen(choice);
        });
    }
}

QAction *TLanguageMenu::ActionFor(TLanguageChoice choice) const
{
    switch (choice) {
    case TLanguageChoice::Chinese:
        return Chinese;
    case TLanguageChoice::English:
        return English;
    case TLanguageChoice::System:
        break;
    }
    return System;
}
