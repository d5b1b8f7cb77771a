// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;
struct TFileInfo;
class TFileInfoList;
class TTemplateForm;

// The name templates in the window's pattern list: after the presets it offers the templates
// the user saved and "自定义…", which opens the template editor. While the editor is open the
// list's names follow the template as typed; OK saves the template and chooses it, Cancel
// gives the list back the naming it had.
class TTemplateChoice : public QObject {
public:
    // Applies a change of the list's naming setting and rebuilds the names, as the window does
    // for every option.
    using TApply = std::function<void(const std::function<void()> &)>;

    TTemplateChoice(QComboBox *patterns, TFileInfoList &list, TApply apply, std::function<const TFileInfo *()> current,
                    QWidget *window);

    // The user picked item index of the list: true when it is a saved template or
    // "自定义…" and handled here; false for a preset, which the window applies.
    bool Choose(int index);

    // Runs the editor and says whether it was accepted; tests answer it in its place.
    std::function<bool(TTemplateForm &)> RunEditor;

private:
    void FillItems(const QStringList &saved);
    void Edit();

    QComboBox *Patterns;
    TFileInfoList &List;
    TApply Apply;
    std::function<const TFileInfo *()> Current;
    QWidget *Window;
    int Chosen = 0; // the item in force, shown again after a cancelled edit
};
