// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TFocusStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

void TFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    constexpr int Width = 2;
    const QColor colour =
        option->palette.color((option->state & State_Selected) ? QPalette::HighlightedText : QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on the path: inset by half its width, the frame fills the rectangle's
    // outer two pixels.
    painter->drawRect(QRectF(option->rect).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0));
    painter->restore();
}
