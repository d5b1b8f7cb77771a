// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/TLanguage.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The naming options as the window remembers them between two sessions.
struct TNamingOptions {
    QString Pattern;            // one of the date patterns; empty: no pattern, the prefix alone
    QString Prefix;             // a prefix CheckPrefix accepts
    int NoExif = 0;             // a TNoExifChoice value
    bool SaveElsewhere = false; // copies into SaveFolder instead of renaming in place
    QString SaveFolder;
    QString DateFolders; // a date-folder layout's pattern; empty: no date folders
    bool Companions = true;
    bool Videos = true;

    bool operator==(const TNamingOptions &) const = default;
};

// What the window remembers: its geometry and layout, the naming options, the last folder of
// the open dialogs and the language. The one owner of the settings' keys and their defaults.
//
// Every value is checked as it is read, and a value that is missing, of the wrong kind or out
// of range gives its default, so a damaged or foreign file starts the window as a fresh one
// would. A value is written only when it differs from the one read: a session that changes
// nothing leaves the file as it was (or absent). The group "Templates" of the same file belongs
// to the name templates and is not touched here.
class TSettings {
public:
    // The user's file: quillmark/quillmark.ini in the XDG configuration folder.
    TSettings();
    // Another file, for tests.
    explicit TSettings(const QString &fileName);
    ~TSettings();
    TSettings(const TSettings &) = delete;
    TSettings &operator=(const TSettings &) = delete;

    // Whether the file could not be read as settings at all; every value is its default then.
    bool Damaged() const { return Unreadable; }

    QByteArray WindowGeometry() const;
    void SetWindowGeometry(const QByteArray &geometry);
    QByteArray WindowState() const;
    void SetWindowState(const QByteArray &state);
    // The two splitters' states (the list against the right-hand panel, the EXIF panel
    // against the preview), and the old-name column's share of the list's two name columns
    // (0 when none is stored or it is not between 0 and 1).
    QByteArray ListSplitter() const;
    void SetListSplitter(const QByteArray &state);
    QByteArray PreviewSplitter() const;
    void SetPreviewSplitter(const QByteArray &state);
    double NameColumnShare() const;
    void SetNameColumnShare(double share);

    TNamingOptions Naming() const;
    void SetNaming(const TNamingOptions &options);

    // The folder the open dialogs started in last; empty at first.
    QString LastFolder() const;
    void SetLastFolder(const QString &folder);

    TLanguageChoice Language() const;
    void SetLanguage(TLanguageChoice choice);

    // Writes pending changes to the file now (the destructor does too).
    void Sync();

private:
    QVariant Read(const QString &key) const;
    QString ReadText(const QString &key, const QString &fallback) const;
    bool ReadFlag(const QString &key, bool fallback) const;
    QByteArray ReadBytes(const QString &key) const;
    // Writes the value only when it differs from the stored one. Every value is a text or
    // bytes, which the file gives back as they were written.
    void Store(const QString &key, const QVariant &value);
    static QString FlagText(bool flag);

    std::unique_ptr<QSettings> Settings;
    bool Unreadable = false;
};
