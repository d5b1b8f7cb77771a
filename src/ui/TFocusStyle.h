// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProxyStyle>

// The desktop's style with a focus frame that can be seen: a solid two-pixel frame in the
// palette's highlight colour, or in the highlighted text's colour over a selected cell. Fusion's
// own frame is a faint, mostly transparent line that all but vanishes around a tool button and
// a list's current cell, which leaves a keyboard user guessing where the focus is.
class TFocusStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
