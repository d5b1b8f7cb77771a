// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

// The kinds of files that travel together under one stem. Extensions carry their dot and are
// compared without regard to ASCII case.

// Where a listed file of this extension stands in its group, lowest first: 0 JPEG, 1 HEIF or
// AVIF, 2 any other photo (TIFF and the RAW formats), 3 a live photo's video (".mov", ".mp4");
// -1 for anything else. The lowest is the group's lead: its row, its preview, and the first
// date the group takes.
int GroupRank(std::string_view extension);

// The stems a file of this name is a sidecar of, longest first: "a.xmp" -> "a";
// "a.CR2.xmp" -> "a.CR2", "a"; "a.thm", "a.aae", "a.mov", "a.mp4" -> "a". Empty when the
// name is no sidecar (a photo, any other file).
std::vector<std::string_view> SidecarStems(std::string_view name);
