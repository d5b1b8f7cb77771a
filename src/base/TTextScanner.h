// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string_view>

// A cursor over a text for the small readers of dates and shifts; every read either consumes
// what it matched or fails.
class TTextScanner {
public:
    explicit TTextScanner(std::string_view text) : Text(text) {}

    bool AtEnd() const { return Pos == Text.size(); }

    // Skips spaces; true when at least one was there.
    bool SkipSpaces();

    bool Take(char c);

    // A number of minDigits to maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int &value);

private:
    std::string_view Text;
    std::size_t Pos = 0;
};
