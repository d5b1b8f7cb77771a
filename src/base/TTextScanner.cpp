// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/TTextScanner.h"

// Reads a text from left to right through one shared position, which each call moves past what it
// matched.
bool TTextScanner::SkipSpaces()
{
    const std::size_t start = Pos;
    while (Pos < Text.size() && Text[Pos] == ' ')
        ++Pos;
    return Pos > start;
}

bool TTextScanner::Take(char c)
{
    if (Pos < Text.size() && Text[Pos] == c) {
        ++Pos;
        return true;
    }
    return false;
}

bool TTextScanner::Number(int minDigits, int maxDigits, int &value)
{
    int digits = 0;
    value = 0;
    // Stops at maxDigits even when more digits follow: with 2, "123" gives 12 and leaves the "3".
    while (digits < maxDigits && Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') {
        value = value * 10 + (Text[Pos] - '0');
        ++Pos;
        ++digits;
    }
    return digits >= minDigits;
}
