// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PrefixProblemText.h"

#include <QCoreApplication>

namespace {

// A control character has no face of its own: it is named by its code.
QString Code(char c)
{
    // The cast keeps a code above 0x7F from going negative where char is signed. Upper case and
    // padding touch only the digits, so a tab (9) gives "0x09" and 31 gives "0x1F".
    return QStringLiteral("0x")
           + QString::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString PrefixProblemText(const TPrefixProblem &problem)
{
    using TKind = TPrefixProblem::TKind;
    // Maps the byte to the code point of the same value, which is right for an ASCII character;
    // only the WindowsForbidden text uses it.
    const QString character(QLatin1Char(problem.Character));
    switch (problem.Kind) {
    case TKind::Slash:
        return QCoreApplication::translate("PrefixProblemText", "前缀不能包含字符“/”，它在文件名中表示目录。");
    case TKind::Nul:
        return QCoreApplication::translate("PrefixProblemText", "前缀不能包含空字符（0x00）。");
    case TKind::Control:
        return QCoreApplication::translate("PrefixProblemText", "前缀不能包含控制字符（%1）。")
            .arg(Code(problem.Character));
    case TKind::WindowsForbidden:
        return QCoreApplication::translate("PrefixProblemText", "前缀不能包含字符“%1”，Windows 的文件名不允许使用它。")
            .arg(character);
    case TKind::TrailingDotOrSpace:
        // Anything but a space gets the "." text, so this kind must come with one of those two
        // characters.
        return problem.Character == ' ' ? QCoreApplication::translate("PrefixProblemText", "前缀不能以空格结尾。")
                                        : QCoreApplication::translate("PrefixProblemText", "前缀不能以“.”结尾。");
    case TKind::None:
        break;
    }
    // TKind::None gives a null string, which a caller can test with isEmpty().
    return {};
}
