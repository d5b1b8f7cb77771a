// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

// Colours that stay readable whatever the theme: the window draws its status colours on the
// palette's own base, which is white in a light theme and near black in a dark one, so a fixed
// colour that reads well on one can all but vanish on the other.

// The contrast ratio of two colours as accessibility guidelines (WCAG 2) define it: from 1
// (the same luminance) to 21 (black on white).
double ContrastRatio(const QColor &first, const QColor &second);

// The least text contrast the guidelines ask of normal-size text.
constexpr double ReadableContrast = 4.5;

// The wanted colour itself when it keeps ReadableContrast against the background; otherwise the
// wanted colour mixed towards black or white (whichever the background contrasts with more) by
// the smallest step that keeps it, so that it keeps as much of its hue as it can.
QColor ReadableOn(const QColor &wanted, const QColor &background);

// The colour halfway between two others, channel by channel.
QColor Blend(const QColor &first, const QColor &second);
