// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/PrefixCheck.h"

// Checks the bytes in order and returns at the first refused one; the ending is judged only after
// every byte has passed, and an empty prefix is accepted.
TPrefixProblem CheckPrefix(std::string_view prefix)
{
    using TKind = TPrefixProblem::TKind;
    for (const char c : prefix) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/')
            return {TKind::Slash, c};
        if (c == '\0')
            return {TKind::Nul, c};
        if (byte < 0x20 || byte == 0x7F)
            return {TKind::Control, c};
        if (std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos)
            return {TKind::WindowsForbidden, c};
    }
    if (!prefix.empty() && (prefix.back() == '.' || prefix.back() == ' '))
        return {TKind::TrailingDotOrSpace, prefix.back()};
    return {};
}
