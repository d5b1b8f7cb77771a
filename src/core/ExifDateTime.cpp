// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ExifDateTime.h"

#include <cstddef>

namespace {

// A cursor over the text; every read either consumes what it matched or fails.
class TScanner {
public:
    explicit TScanner(std::string_view text) : Text(text) {}

    bool AtEnd() const { return Pos == Text.size(); }

    // Skips spaces; true when at least one was there.
    bool SkipSpaces()
    {
        const std::size_t start = Pos;
        while (Pos < Text.size() && Text[Pos] == ' ')
            ++Pos;
        return Pos > start;
    }

    bool Take(char c)
    {
        if (Pos < Text.size() && Text[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }

    // A number of minDigits to maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int &value)
    {
        int digits = 0;
        value = 0;
        while (digits < maxDigits && Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') {
            value = value * 10 + (Text[Pos] - '0');
            ++Pos;
            ++digits;
        }
        return digits >= minDigits;
    }

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

} // namespace

bool TryParseExifDateTime(std::string_view text, TDateTime &value)
{
    TScanner scan(text);
    TDateTimeParts parts;
    scan.SkipSpaces();
    if (!scan.Number(4, 4, parts.Year) || !scan.Take(':') || !scan.Number(1, 2, parts.Month)
        || !scan.Take(':') || !scan.Number(1, 2, parts.Day))
        return false;
    if (scan.SkipSpaces() && !scan.AtEnd()) {
        if (!scan.Number(1, 2, parts.Hour) || !scan.Take(':') || !scan.Number(1, 2, parts.Minute))
            return false;
        if (scan.Take(':') && !scan.Number(1, 2, parts.Second))
            return false;
        scan.SkipSpaces();
    }
    if (!scan.AtEnd())
        return false;
    return TryEncodeDateTime(parts, value);
}
