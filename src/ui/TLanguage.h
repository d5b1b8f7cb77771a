// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <cstdint>

// The language the window speaks: the desktop's (zh_* gives Chinese, any other locale English)
// unless the user chose one.
enum class TLanguageChoice : std::uint8_t { System, Chinese, English };

// The window's translation and Qt's own (the standard dialogs' buttons) for one language,
// installed in the application together, with that language's locale as the default for
// dates and numbers.
class TLanguage {
public:
    TLanguage() = default;
    ~TLanguage();
    TLanguage(const TLanguage &) = delete;
    TLanguage &operator=(const TLanguage &) = delete;

    // The locale the choice stands for: a Chinese or English desktop keeps its own country's
    // conventions; otherwise China's or the United States'.
    static QLocale LocaleFor(TLanguageChoice choice, const QLocale &system = QLocale::system());
    // Installs the translations of the choice in place of any this object installed before.
    // False when the program's own translation was not found: the window then shows its source
    // texts, which are Chinese.
    bool Install(TLanguageChoice choice, const QLocale &system = QLocale::system());
    // The folder of the program's .qm files: share/quillmark/translations beside the program's
    // own folder (the build folder and an installation alike), else the first in the XDG data
    // folders that has them.
    static QString TranslationsFolder();

    // The choice's name in the settings file, and back; an unknown name is the system's choice.
    static QString Key(TLanguageChoice choice);
    static TLanguageChoice FromKey(const QString &key);

private:
    void Remove();

    QTranslator Program;
    QTranslator Qt;
    bool Installed = false;
};
