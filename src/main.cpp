// SPDX-License-Identifier: GPL-3.0-or-later
// Quillmark: renames photos after their EXIF shooting date.
#include "ui/Pictures.h"
#include "ui/TFocusStyle.h"
#include "ui/TMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The style the desktop or -style chose, with a focus frame a keyboard user can see.
    QApplication::setStyle(new TFocusStyle);
    QApplication::setApplicationDisplayName(TMainForm::ApplicationTitle());
    QApplication::setWindowIcon(ProgramIcon());

    // The interface speaks Simplified Chinese, so its dates take Chinese forms and Qt's own
    // buttons speak it too ("确定", "取消"), whatever language the system is set to.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    TMainForm form;
    form.show();
    // Photos and folders named on the command line, or by the file manager's "Open with", are
    // added once the window is up. Qt has taken its own options out of the arguments.
    const QStringList paths = QApplication::arguments().mid(1);
    if (!paths.isEmpty())
        QTimer::singleShot(0, &form, [&form, paths] { form.RunGuarded([&form, paths] { form.OpenPaths(paths); }); });
    return QApplication::exec();
}
