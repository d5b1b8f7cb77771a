// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

// Names as the command line shows them. A Linux name is any bytes but "/" and NUL: it may
// hold a newline, an escape sequence that would drive the terminal, or bytes that are not
// UTF-8. These turn such bytes into text that stays on its line, cannot act on a terminal and
// still says exactly which bytes the name holds.

bool IsValidUtf8(std::string_view bytes);

// A JSON string literal, quotes included, for any bytes: invalid UTF-8 becomes U+FFFD (one
// for each maximal invalid sequence) and control characters (C0, DEL, C1) become \u00XX. Where
// the name is not UTF-8 the literal cannot give its bytes back: Base64 of them goes beside it.
std::string JsonString(std::string_view bytes);

// Standard Base64 with padding.
std::string Base64(std::string_view bytes);

// The name as GNU ls shows it with --quoting-style=shell-escape in a UTF-8 locale: unchanged
// when the shell needs no quotes for it; else in single quotes (double quotes where the only
// reason is a single quote), with control characters, C1 characters and invalid bytes written
// as $'\n' or $'\ooo'. The text, pasted into a shell, gives the name's bytes back.
std::string TerminalText(std::string_view bytes);

// A name in the command line's text output: as it is while it holds only printable UTF-8 (so
// that "a b(0002).jpg" reads as the user knows it), else as TerminalText shows it, so that no
// byte can break the line or act on the terminal.
std::string ShownName(std::string_view bytes);
// The same, appended to line: a name that needs no quotes costs no text of its own.
void AppendShownName(std::string &line, std::string_view bytes);
