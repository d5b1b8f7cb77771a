// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The name templates the user saved, newest first, kept between sessions under the group
// "Templates" of the program's settings file, so that the pattern list offers them again.
class TTemplateStore {
public:
    static constexpr int MaxSaved = 10;

    // The saved templates; a damaged entry reads as none.
    static QStringList Load();
    // Puts text first, without a twin further down, and keeps at most MaxSaved.
    static QStringList Remember(const QString &text);
};
