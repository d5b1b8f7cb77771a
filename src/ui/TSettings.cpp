// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TSettings.h"

#include "base/DateTime.h"
#include "base/TFolderPattern.h"
#include "model/PrefixCheck.h"
#include "model/TNameDate.h"

#include <QSettings>

#include <algorithm>

namespace {

// The keys, by group.
const QString GeometryKey = QStringLiteral("Window/Geometry");
// The part before the slash is the section of the INI file: this one is State under [Window]. A
// value stored under a renamed key would no longer be found, and its default would apply.
const QString StateKey = QStringLiteral("Window/State");
const QString ListSplitterKey = QStringLiteral("Window/ListSplitter");
const QString PreviewSplitterKey = QStringLiteral("Window/PreviewSplitter");
const QString NameColumnShareKey = QStringLiteral("Window/NameColumnShare");
const QString PatternKey = QStringLiteral("Naming/Pattern");
const QString PrefixKey = QStringLiteral("Naming/Prefix");
const QString NoExifKey = QStringLiteral("Naming/NoExif");
const QString SaveElsewhereKey = QStringLiteral("Naming/SaveElsewhere");
const QString SaveFolderKey = QStringLiteral("Naming/SaveFolder");
const QString DateFoldersKey = QStringLiteral("Naming/DateFolders");
const QString CompanionsKey = QStringLiteral("Naming/Companions");
const QString VideosKey = QStringLiteral("Naming/Videos");
const QString LastFolderKey = QStringLiteral("Dialogs/LastFolder");
const QString LanguageKey = QStringLiteral("Interface/Language");

// The value that stands for "no pattern" in the file: an empty text reads as missing.
const QString NoPattern = QStringLiteral("none");

// The match is exact, case included, so a pattern edited by hand in the file counts only when it
// equals a listed one.
bool KnownPattern(const QString &pattern)
{
    const std::vector<std::string> &patterns = DatePatterns();
    return std::find(patterns.begin(), patterns.end(), pattern.toStdString()) != patterns.end();
}

// Compares the layouts' pattern texts exactly; Naming() leaves DateFolders empty for a text that
// matches none.
bool KnownFolderLayout(const QString &pattern)
{
    const std::vector<TFolderPattern> &layouts = TFolderPattern::Layouts();
    return std::any_of(layouts.begin(), layouts.end(),
                       [&pattern](const TFolderPattern &layout) { return layout.Pattern() == pattern.toStdString(); });
}

} // namespace

TSettings::TSettings()
    : Settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillmark"),
                                           QStringLiteral("quillmark")))
{
    // Taken once, right after the file is opened, so an error in a later write does not turn the
    // values already read into defaults.
    Unreadable = Settings->status() != QSettings::NoError;
}

TSettings::TSettings(const QString &fileName) : Settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    Unreadable = Settings->status() != QSettings::NoError;
}

// Defined here because the header only declares QSettings, and the unique_ptr needs the complete
// type to delete it.
TSettings::~TSettings() = default;

// An unreadable file gives an invalid QVariant, which fails the type tests in ReadText and
// ReadBytes, so their fallbacks apply without a test of their own.
QVariant TSettings::Read(const QString &key) const
{
    return Unreadable ? QVariant() : Settings->value(key);
}

// The type is tested, not converted: in an INI file an unquoted comma makes a value a string list,
// and that gives the fallback rather than a part of the text.
QString TSettings::ReadText(const QString &key, const QString &fallback) const
{
    const QVariant value = Read(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// Accepts exactly the two texts FlagText writes; "1" or "TRUE" in the file gives the fallback.
bool TSettings::ReadFlag(const QString &key, bool fallback) const
{
    const QString text = ReadText(key, QString());
    return text == FlagText(true) ? true : text == FlagText(false) ? false : fallback;
}

// QSettings marks byte arrays in the INI text and restores them as QByteArray; a plain text under
// the key has another type and gives an empty array.
QByteArray TSettings::ReadBytes(const QString &key) const
{
    const QVariant value = Read(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

// Compares with the raw stored value, not the checked one, so a value the readers refuse is
// replaced as soon as a setter gets this far.
void TSettings::Store(const QString &key, const QVariant &value)
{
    if (Settings->value(key) != value)
        Settings->setValue(key, value);
}

QString TSettings::FlagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QByteArray TSettings::WindowGeometry() const
{
    return ReadBytes(GeometryKey);
}

// Compares with the value as read before Store does: with no key in the file, an empty geometry
// equals the default and nothing is written, while Store alone would add the key. The other
// setters work the same way.
void TSettings::SetWindowGeometry(const QByteArray &geometry)
{
    if (WindowGeometry() == geometry)
        return;
    Store(GeometryKey, geometry);
}

QByteArray TSettings::WindowState() const
{
    return ReadBytes(StateKey);
}

void TSettings::SetWindowState(const QByteArray &state)
{
    if (WindowState() == state)
        return;
    Store(StateKey, state);
}

QByteArray TSettings::ListSplitter() const
{
    return ReadBytes(ListSplitterKey);
}

void TSettings::SetListSplitter(const QByteArray &state)
{
    if (ListSplitter() == state)
        return;
    Store(ListSplitterKey, state);
}

QByteArray TSettings::PreviewSplitter() const
{
    return ReadBytes(PreviewSplitterKey);
}

void TSettings::SetPreviewSplitter(const QByteArray &state)
{
    if (PreviewSplitter() == state)
        return;
    Store(PreviewSplitterKey, state);
}

// A missing or non-numeric text leaves number false. "0.425" gives 0.425, while "1", "0" and "abc"
// give 0.0; the bounds themselves are excluded.
double TSettings::NameColumnShare() const
{
    bool number = false;
    const double share = ReadText(NameColumnShareKey, QString()).toDouble(&number);
    return number && share > 0.0 && share < 1.0 ? share : 0.0;
}

void TSettings::SetNameColumnShare(double share)
{
    // Three decimals are a pixel on any screen; the text stays stable between sessions.
    const QString text = QString::number(share, 'f', 3);
    // Compared as rounded texts, because the doubles would differ by the lost decimals: 0.42513
    // becomes "0.425", equals a stored "0.425" and is not written again.
    if (QString::number(NameColumnShare(), 'f', 3) == text)
        return;
    Store(NameColumnShareKey, text);
}

// Checks the values one by one, so a bad one costs its own default and leaves the other options as
// stored.
TNamingOptions TSettings::Naming() const
{
    TNamingOptions options;
    const QString pattern = ReadText(PatternKey, QString());
    // Three outcomes: "none" gives the empty pattern, a listed pattern gives itself, and a missing
    // or unknown text gives the first date pattern. front() needs DatePatterns() to hold at least
    // one entry.
    options.Pattern = pattern == NoPattern    ? QString()
                      : KnownPattern(pattern) ? pattern
                                              : QString::fromStdString(DatePatterns().front());
    const QString prefix = ReadText(PrefixKey, QString());
    if (CheckPrefix(prefix.toStdString()).Ok())
        options.Prefix = prefix;
    // The range test relies on ncKeepName being the lowest and ncFileName the highest
    // TNoExifChoice value; a choice added outside them would be read as the default 0.
    bool number = false;
    const int noExif = ReadText(NoExifKey, QString()).toInt(&number);
    if (number && noExif >= static_cast<int>(TNoExifChoice::ncKeepName)
        && noExif <= static_cast<int>(TNoExifChoice::ncFileName))
        options.NoExif = noExif;
    // Read before SaveElsewhere, which is derived from it: a stored "true" with an empty folder
    // gives false.
    options.SaveFolder = ReadText(SaveFolderKey, QString());
    // Copies need a folder to go to.
    options.SaveElsewhere = ReadFlag(SaveElsewhereKey, false) && !options.SaveFolder.isEmpty();
    const QString folders = ReadText(DateFoldersKey, QString());
    if (KnownFolderLayout(folders))
        options.DateFolders = folders;
    options.Companions = ReadFlag(CompanionsKey, true);
    options.Videos = ReadFlag(VideosKey, true);
    return options;
}

// One differing option sends the whole set to Store, so options still at their defaults may then
// get their keys in the file as well.
void TSettings::SetNaming(const TNamingOptions &options)
{
    if (Naming() == options)
        return;
    // An empty pattern stored as such would come back as the first date pattern, so "none" is
    // written in its place and Naming() turns it back.
    Store(PatternKey, options.Pattern.isEmpty() ? NoPattern : options.Pattern);
    Store(PrefixKey, options.Prefix);
    Store(NoExifKey, QString::number(options.NoExif));
    Store(SaveElsewhereKey, FlagText(options.SaveElsewhere));
    Store(SaveFolderKey, options.SaveFolder);
    Store(DateFoldersKey, options.DateFolders);
    Store(CompanionsKey, FlagText(options.Companions));
    Store(VideosKey, FlagText(options.Videos));
}

QString TSettings::LastFolder() const
{
    return ReadText(LastFolderKey, QString());
}

void TSettings::SetLastFolder(const QString &folder)
{
    if (LastFolder() == folder)
        return;
    Store(LastFolderKey, folder);
}

TLanguageChoice TSettings::Language() const
{
    return TLanguage::FromKey(ReadText(LanguageKey, QString()));
}

void TSettings::SetLanguage(TLanguageChoice choice)
{
    if (Language() == choice)
        return;
    Store(LanguageKey, TLanguage::Key(choice));
}

void TSettings::Sync()
{
    Settings->sync();
}
