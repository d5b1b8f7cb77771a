// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TStatusPanel.h"

#include <QEvent>
#include <QFontMetrics>

// Shows one line of text cut to the panel's width. SetFullText keeps the whole text in Full, and
// Elide derives the label's text and tooltip from it, again after a change of text, size or font.
// The cut text never goes back into Full, so a wider panel regains what was cut.
TStatusPanel::TStatusPanel(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setContentsMargins(2, 0, 2, 0);
}

void TStatusPanel::SetFullText(const QString &text)
{
    if (text == Full)
        return;
    Full = text;
    Elide();
}

int TStatusPanel::LineHeight() const
{
    const QMargins margins = contentsMargins();
    return fontMetrics().height() + margins.top() + margins.bottom() + 2 * frameWidth();
}

void TStatusPanel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TStatusPanel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

void TStatusPanel::Elide()
{
    // contentsRect() is the room inside the frame and the margins.
    const QString shown = fontMetrics().elidedText(Full, Qt::ElideMiddle, contentsRect().width());
    setText(shown);
    setToolTip(shown == Full ? QString() : Full);
}
