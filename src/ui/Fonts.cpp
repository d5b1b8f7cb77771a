// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Fonts.h"

#include <QStringList>

QFont MappedFont(const QString &windowsFamily, int pixelSize, bool bold)
{
    // 宋体 (SimSun) is a CJK family itself: its nearest installed face is the CJK one.
    static const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    QStringList families{windowsFamily};
    if (windowsFamily == QStringLiteral("宋体") || windowsFamily == QStringLiteral("SimSun"))
        families << QStringLiteral("SimSun") << cjk;
    else if (windowsFamily == QStringLiteral("Tahoma"))
        // Tahoma is a narrow face: the condensed DejaVu keeps the composed widths wide enough.
        families << QStringLiteral("DejaVu Sans Condensed") << cjk;
    else
        families << QStringLiteral("DejaVu Sans") << cjk;
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
