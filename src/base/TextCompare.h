// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

// The case-blind comparison of paths, extensions and sort texts: byte by byte, only the
// ASCII letters a-z are folded onto A-Z and every other byte (each byte of a multi-byte UTF-8
// character included) must match exactly. Where one text is the beginning of the other, the
// shorter sorts first. Returns <0, 0 or >0.
int CompareTextBlind(std::string_view a, std::string_view b);

bool SameTextBlind(std::string_view a, std::string_view b);

// The text with a-z folded onto A-Z: a key under which case-blind equal texts meet.
std::string UpperCaseAscii(std::string_view text);
// The same, appended to out (a key built again in the same string needs no new memory).
void AppendUpperCaseAscii(std::string &out, std::string_view text);
