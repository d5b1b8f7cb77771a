// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ReadableColours.h"

#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB curve for a channel from 0 to 1: a straight line near black, a power above it. A
// channel of 0.5 gives about 0.214.
double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1; green counts most.
double Luminance(const QColor &colour)
{
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

// A share of 0 gives from and 1 gives to. Alpha is not carried over: the result is opaque.
QColor Mix(const QColor &from, const QColor &to, double share)
{
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

double ContrastRatio(const QColor &first, const QColor &second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    // The larger luminance goes on top, so the order of the arguments does not matter; white on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor &wanted, const QColor &background)
{
    if (ContrastRatio(wanted, background) >= ReadableContrast)
        return wanted;
    // Black or white, whichever stands out more: one of them always reaches the contrast.
    const QColor end = ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                                    : QColor(Qt::white);
    // Each step moves 2.5% further from the wanted colour; step 40 would be end itself, which is
    // returned below.
    constexpr int Steps = 40;
    for (int step = 1; step < Steps; ++step) {
        const QColor mixed = Mix(wanted, end, static_cast<double>(step) / Steps);
        if (ContrastRatio(mixed, background) >= ReadableContrast)
            return mixed;
    }
    return end;
}

QColor Blend(const QColor &first, const QColor &second)
{
    // Channels 0 and 255 meet at 127.5, rounded to 128.
    return Mix(first, second, 0.5);
}
