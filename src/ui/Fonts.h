// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QString>

// The Windows fonts the window was composed with, mapped onto the nearest installed ones:
// the Latin family first, then a CJK family so that Chinese text always has glyphs (without
// one every character would silently become a box). Sizes in pixels, as composed.
QFont MappedFont(const QString &windowsFamily, int pixelSize, bool bold = false);
