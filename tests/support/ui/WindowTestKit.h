// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TempFolder.h"
#include "ui/TMainForm.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The fixture of the window tests: a fresh window over a fresh temporary folder, with the
// window's message boxes recorded instead of shown, so that no test waits on a person.
// A test class derives from it next to QObject, calls Open() in init() and Close() in cleanup().
class WindowTestKit {
public:
    struct TShownMessage {
        QString Text;
        QMessageBox::Icon Icon;
    };

protected:
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<TempFolder> Folder;
    std::unique_ptr<TempFolder> StateFolder; // XDG_STATE_HOME of the window, for its journal
    QList<TShownMessage> Messages;
    // Called as each box is shown, before it is recorded: a test notes here what the window
    // showed at that moment.
    std::function<void()> OnMessage;

    void Open();
    // The window goes before its folder, and the recorder last, as the window may still
    // report while it closes.
    void Close();

    // A photo shot at 14:05 and the given second of 2008-09-11, written into the folder.
    std::string DatedPhoto(const std::string &name, int second) const;

    // Lists the files through the worker, as an add does, and waits until all are listed.
    void AddFiles(const std::vector<std::string> &paths);

    // Shows the window and presses on the second column of a row of the list view.
    void PressOnRow(int row, Qt::MouseButton button = Qt::LeftButton);
};
