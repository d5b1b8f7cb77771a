// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string_view>

// What is wrong with a prefix the user gave, if anything: the first character at fault, or a
// trailing dot or space. Refused are what no Linux name can hold ("/", NUL), control
// characters (they break terminals, scripts and lists), the characters Windows file systems
// forbid (\ : * ? " < > |, so the photos can go onto a card or a shared disk read there), and
// a trailing dot or space, which Windows strips from names.
struct TPrefixProblem {
    enum class TKind : std::uint8_t { None, Slash, Nul, Control, WindowsForbidden, TrailingDotOrSpace };

    TKind Kind = TKind::None;
    char Character = 0; // the byte at fault

    bool Ok() const { return Kind == TKind::None; }
};

TPrefixProblem CheckPrefix(std::string_view prefix);
