// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TOutputText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// One character of a byte string: a valid UTF-8 sequence with its code point, or the
// maximal invalid subpart that one U+FFFD replaces (a lone byte at the least).
struct TUnit {
    std::size_t Length;
    bool Valid;
    char32_t CodePoint;
};

// The well-formed sequences: the second byte's range depends on the first (no overlong
// forms, no surrogates, nothing above U+10FFFF); every later byte is 80..BF.
TUnit NextUnit(std::string_view bytes, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {1, true, lead};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= bytes.size() || byte(i) < low || byte(i) > high)
            return {i, false, 0};
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {length, true, codePoint};
}

bool IsControl(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// Characters a shell gives a meaning to anywhere in a word; "#" and "~" only at its start.
bool IsShellSpecial(char c)
{
    return std::string_view(" !\"$&()*;<=>?[\\^`|'").find(c) != std::string_view::npos;
}

// Characters that keep a meaning inside double quotes, or end them.
bool IsSpecialInDoubleQuotes(char c)
{
    return std::string_view("\"$`\\!").find(c) != std::string_view::npos;
}

// A control character or an invalid byte inside $'...': the C letter where there is one,
// else three octal digits a byte.
std::string Escaped(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        const char *letter = nullptr;
        switch (c) {
        case '\a':
            letter = "\\a";
            break;
        case '\b':
            letter = "\\b";
            break;
        case '\f':
            letter = "\\f";
            break;
        case '\n':
            letter = "\\n";
            break;
        case '\r':
            letter = "\\r";
            break;
        case '\t':
            letter = "\\t";
            break;
        case '\v':
            letter = "\\v";
            break;
        default:
            break;
        }
        if (letter) {
            text += letter;
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
            text += octal;
        }
    }
    return text;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const TUnit unit = NextUnit(bytes, pos);
        if (!unit.Valid)
            return false;
        pos += unit.Length;
    }
    return true;
}

std::string JsonString(std::string_view bytes)
{
    std::string text = "\"";
    for (std::size_t pos = 0; pos < bytes.size();) {
        const TUnit unit = NextUnit(bytes, pos);
        if (!unit.Valid) {
            text += "\xEF\xBF\xBD";
        } else if (unit.CodePoint == '"' || unit.CodePoint == '\\') {
            text += '\\';
            text += static_cast<char>(unit.CodePoint);
        } else if (IsControl(unit.CodePoint)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit.CodePoint));
            text += escape;
        } else {
            text.append(bytes.substr(pos, unit.Length));
        }
        pos += unit.Length;
    }
    return text + "\"";
}

std::string Base64(std::string_view bytes)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t pos = 0; pos < bytes.size(); pos += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - pos);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = (group << 8) | (i < count ? static_cast<unsigned char>(bytes[pos + i]) : 0u);
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= count ? Alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

namespace {

// Whether the eight bytes are all printable ASCII (0x20 to 0x7E): none has its high bit set,
// none is below 0x20 (subtracting 0x20 borrows into the high bit of such a byte only), and
// none is 0x7F (the word XOR 0x7F has a zero byte there). Each test is exact for "any byte",
// whatever the borrows do above the first byte that trips it.
bool PrintableAscii(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const std::uint64_t del = word ^ (0x7F * kOnes);
    return ((word | ((word - 0x20 * kOnes) & ~word) | ((del - kOnes) & ~del)) & kHigh) == 0;
}

} // namespace

void AppendShownName(std::string &line, std::string_view bytes)
{
    // Plain ASCII, the usual name, needs no decoding: passed over a word at a time.
    std::size_t pos = 0;
    for (std::uint64_t word = 0; bytes.size() - pos >= 8; pos += 8) {
        std::memcpy(&word, bytes.data() + pos, 8);
        if (!PrintableAscii(word))
            break;
    }
    while (pos < bytes.size()) {
        // Plain ASCII, the usual name, needs no decoding.
        if (const auto byte = static_cast<unsigned char>(bytes[pos]); byte >= 0x20 && byte < 0x7F) {
            ++pos;
            continue;
        }
        const TUnit unit = NextUnit(bytes, pos);
        if (!unit.Valid || IsControl(unit.CodePoint)) {
            line += TerminalText(bytes);
            return;
        }
        pos += unit.Length;
    }
    line += bytes;
}

std::string ShownName(std::string_view bytes)
{
    std::string line;
    AppendShownName(line, bytes);
    return line;
}

std::string TerminalText(std::string_view bytes)
{
    if (bytes.empty())
        return "''";
    bool escapes = false, quotes = bytes.front() == '#' || bytes.front() == '~', singleQuote = false,
         doubleQuotable = true;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const TUnit unit = NextUnit(bytes, pos);
        if (!unit.Valid || IsControl(unit.CodePoint))
            escapes = true;
        else if (unit.Length == 1 && IsShellSpecial(bytes[pos]))
            quotes = true;
        if (unit.Length == 1) {
            singleQuote = singleQuote || bytes[pos] == '\'';
            doubleQuotable = doubleQuotable && !IsSpecialInDoubleQuotes(bytes[pos]);
        }
        pos += unit.Length;
    }
    if (!escapes && !quotes)
        return std::string(bytes);
    if (!escapes && singleQuote && doubleQuotable)
        return "\"" + std::string(bytes) + "\"";

    // Single quotes, left for $'...' around each run of escaped characters and back after it:
    // 'a'$'\n''b'. A single quote is closed over: 'it'\''s'.
    std::string text = "'";
    bool inDollar = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const TUnit unit = NextUnit(bytes, pos);
        const std::string_view piece = bytes.substr(pos, unit.Length);
        pos += unit.Length;
        if (!unit.Valid || IsControl(unit.CodePoint)) {
            if (!inDollar)
                text += "'$'";
            inDollar = true;
            text += Escaped(piece);
            continue;
        }
        if (piece == "'") {
            text += "'\\''";
        } else {
            if (inDollar)
                text += "''";
            text.append(piece);
        }
        inDollar = false;
    }
    return text + "'";
}
