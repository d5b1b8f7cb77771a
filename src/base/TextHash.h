// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string_view>

// Hashes a text as std::string or std::string_view alike: a map keyed by paths, given this and
// std::equal_to<>, is looked up by a part of a longer path without copying that part out
// first. Deep folders have long paths, and such look-ups come once or more per file.
struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
