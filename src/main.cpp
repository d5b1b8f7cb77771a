// SPDX-License-Identifier: GPL-3.0-or-later
// Quillmark: renames photos after their EXIF shooting date.
#include "ui/Pictures.h"
#include "ui/TFocusStyle.h"
#include "ui/TMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The style the desktop or -style chose, with a focus frame a keyboard user can see.
    QApplication::setStyle(new TFocusStyle);
    QApplication::setApplicationDisplayName(TMainForm::ApplicationTitle());
    QApplication::setWindowIcon(ProgramIcon());

    // The interface speaks Simplified Chinese, so Qt's own buttons must too ("确定", "取消").
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    TMainForm form;
    form.show();
    return QApplication::exec();
}
