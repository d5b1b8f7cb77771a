// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>

namespace {

// Turns a language choice into a locale and a pair of Qt translators, one for the program's texts
// and one for Qt's. Install takes out the earlier pair, sets the default locale, then loads each
// catalogue on its own, so one can be missing without the other. Key and FromKey convert the
// choice to and from its stored text.
const QString TranslationsSubfolder = QStringLiteral("quillmark/translations");

} // namespace

TLanguage::~TLanguage()
{
    Remove();
}

QLocale TLanguage::LocaleFor(TLanguageChoice choice, const QLocale &system)
{
    const bool chinese = choice == TLanguageChoice::Chinese
                         || (choice == TLanguageChoice::System && system.language() == QLocale::Chinese);
    const QLocale::Language language = chinese ? QLocale::Chinese : QLocale::English;
    // An en_GB desktop following the system stays en_GB, while de_DE becomes en_US; choosing
    // Chinese on en_GB gives zh_CN.
    if (system.language() == language)
        return system;
    return chinese ? QLocale(QLocale::Chinese, QLocale::China) : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString TLanguage::TranslationsFolder()
{
    const QString beside =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") + TranslationsSubfolder);
    if (QFileInfo(beside).isDir())
        return beside;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, TranslationsSubfolder,
                                  QStandardPaths::LocateDirectory);
}

bool TLanguage::Install(TLanguageChoice choice, const QLocale &system)
{
    // The same two translator objects are loaded again below, so they leave the application first.
    Remove();
    const QLocale locale = LocaleFor(choice, system);
    const bool chinese = locale.language() == QLocale::Chinese;
    // Simplified Chinese is the one Chinese translation, also for a zh_TW or zh_HK desktop.
    const QString name = chinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
    QLocale::setDefault(locale);
    const bool found = Program.load(QStringLiteral("quillmark_") + name, TranslationsFolder());
    if (found)
        QCoreApplication::installTranslator(&Program);
    // A missing Qt catalogue does not change the result, which reports the program's own
    // translation only.
    if (Qt.load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&Qt);
    // Set even if neither catalogue loaded: removeTranslator just returns false for a translator
    // that is not installed.
    Installed = true;
    return found;
}

void TLanguage::Remove()
{
    if (!Installed)
        return;
    QCoreApplication::removeTranslator(&Program);
    QCoreApplication::removeTranslator(&Qt);
    Installed = false;
}

QString TLanguage::Key(TLanguageChoice choice)
{
    switch (choice) {
    case TLanguageChoice::Chinese:
        return QStringLiteral("zh_CN");
    case TLanguageChoice::English:
        return QStringLiteral("en");
    // Leaves the switch for the shared return, which also covers a value outside the enumeration.
    case TLanguageChoice::System:
        break;
    }
    return QStringLiteral("system");
}

TLanguageChoice TLanguage::FromKey(const QString &key)
{
    if (key == Key(TLanguageChoice::Chinese))
        return TLanguageChoice::Chinese;
    if (key == Key(TLanguageChoice::English))
        return TLanguageChoice::English;
    return TLanguageChoice::System;
}
