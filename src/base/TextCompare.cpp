// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/TextCompare.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

unsigned char Fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

} // namespace

int CompareTextBlind(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    // Equal bytes fold alike: a common head (names of one camera, paths of one folder) is
    // passed over eight bytes at a time, up to the first byte that differs.
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            // The first byte in memory is the lowest of the word on a little-endian host.
            const std::uint64_t differ = x ^ y;
            i += static_cast<std::size_t>(std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                                     : std::countl_zero(differ))
                 / 8;
            break;
        }
    }
    for (; i < n; ++i) {
        const int d = Fold(a[i]) - Fold(b[i]);
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameTextBlind(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareTextBlind(a, b) == 0;
}

std::string UpperCaseAscii(std::string_view text)
{
    std::string out;
    AppendUpperCaseAscii(out, text);
    return out;
}

void AppendUpperCaseAscii(std::string &out, std::string_view text)
{
    // Room made once and filled in place: keys for the name counter and the groups are built
    // per photo.
    const std::size_t at = out.size();
    out.resize(at + text.size());
    char *folded = out.data() + at;
    for (std::size_t i = 0; i < text.size(); ++i)
        folded[i] = static_cast<char>(Fold(text[i]));
}
