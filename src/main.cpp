// SPDX-License-Identifier: GPL-3.0-or-later
// Quillmark: renames photos after their EXIF shooting date.
#include "ui/Pictures.h"
#include "ui/TFocusStyle.h"
#include "ui/TLanguage.h"
#include "ui/TMainForm.h"
#include "ui/TSettings.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The style the desktop or -style chose, with a focus frame a keyboard user can see.
    QApplication::setStyle(new TFocusStyle);
    QApplication::setWindowIcon(ProgramIcon());

    // The window speaks the desktop's language or the one chosen in it, and Qt's own buttons
    // speak the same ("确定" or "OK").
    TLanguage language;
    language.Install(TSettings().Language());
    QApplication::setApplicationDisplayName(TMainForm::ApplicationTitle());

    TMainForm form;
    form.show();
    // For bench/startup.sh: the program ends once the window is painted and its event loop runs.
    if (qEnvironmentVariableIsSet("QUILLMARK_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &form, [&form] {
            form.repaint();
            QApplication::quit();
        });
    // Photos and folders named on the command line, or by the file manager's "Open with", are
    // added once the window is up. Qt has taken its own options out of the arguments.
    const QStringList paths = QApplication::arguments().mid(1);
    if (!paths.isEmpty())
        QTimer::singleShot(0, &form, [&form, paths] { form.RunGuarded([&form, paths] { form.OpenPaths(paths); }); });
    return QApplication::exec();
}
