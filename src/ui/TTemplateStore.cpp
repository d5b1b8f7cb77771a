// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TTemplateStore.h"

#include <QSettings>

#include <functional>

namespace {

// The group of the program's settings file that holds the templates.
void InTemplatesGroup(const std::function<void(QSettings &)> &use)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmark"),
                       QStringLiteral("quillmark"));
    settings.beginGroup(QStringLiteral("Templates"));
    use(settings);
}

const QString SavedKey = QStringLiteral("Saved");

} // namespace

QStringList TTemplateStore::Load()
{
    QStringList saved;
    InTemplatesGroup([&saved](QSettings &settings) { saved = settings.value(SavedKey).toStringList(); });
    // A null QString equals an empty one, so this drops blank entries; doing it before the cut
    // keeps them from taking any of the MaxSaved places.
    saved.removeAll(QString());
    saved.removeDuplicates();
    return saved.mid(0, MaxSaved);
}

QStringList TTemplateStore::Remember(const QString &text)
{
    QStringList saved = Load();
    // Taking the text out before putting it in front moves a known one up: with A, B, C saved,
    // remembering C gives C, A, B.
    saved.removeAll(text);
    saved.prepend(text);
    // A new text on top of ten saved makes eleven, and the oldest drops off.
    saved = saved.mid(0, MaxSaved);
    InTemplatesGroup([&saved](QSettings &settings) { settings.setValue(SavedKey, saved); });
    return saved;
}
