// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/TSettings.h"

#include <QByteArray>
#include <QCoreApplication>

class QWidget;
class TLanguageMenu;
class TMainForm;

// What the window remembers between sessions. At start it puts the window as it was left: its
// size and place, the splitters, the split of the list's name columns, the naming options and
// the folder the adding dialogs start in. When the window closes it stores what changed since;
// a session that changes nothing writes nothing. The language chosen in its menu is stored at
// once and applies from the next start.
class TWindowSettings {
    Q_DECLARE_TR_FUNCTIONS(TWindowSettings)

public:
    explicit TWindowSettings(TMainForm &form);

    // The naming options, the size and place, the columns and the adding dialogs' folder; once
    // the work list exists and before the window is shown. A save folder that is gone leaves
    // the files in their own folders.
    void Restore();
    // The splitters at the first show, when the window is laid out: false when none are stored
    // (or what is stored does not fit them), and the composed sizes stand.
    bool RestoreSplitters();
    // The layout the window shows once it is up, against which Store compares.
    void NoteShownLayout();
    // Stores the options and the layout where they differ from the stored ones or from the
    // layout noted at the first show.
    void Store();

    // The "语言" submenu, checked at the stored choice.
    TLanguageMenu *MakeLanguageMenu(QWidget *parent);

private:
    struct TLayout {
        QByteArray Geometry;
        QByteArray ListSplitter;
        QByteArray PreviewSplitter;
        double NameShare = 0.0;
        bool operator==(const TLayout &) const = default;
    };
    TLayout CurrentLayout() const;
    TNamingOptions CurrentNaming() const;

    TMainForm &Form;
    TSettings Settings;
    TLayout Shown;
    bool LayoutNoted = false;
};
