// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstring>
#include <string_view>

// Where the last c of text is, or npos, as text.rfind(c) says; by memrchr, which looks at
// a word of bytes at a time where rfind takes them one by one. A path's last "/" and a name's
// last "." are looked for several times per photo, in paths of some tens of bytes.
inline std::size_t LastByte(std::string_view text, char c)
{
    const void *found = text.empty() ? nullptr : ::memrchr(text.data(), c, text.size());
    return found ? static_cast<std::size_t>(static_cast<const char *>(found) - text.data()) : std::string_view::npos;
}
