// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Makes room in an unordered map or set for count elements before they come. A hash map grows
// by rehashing every element at once, and at 100,000 records the maps of the list, its index
// and its view each did that in the same hand-over, stopping the window for a quarter of a
// second. Room made while the map is still small costs little; it grows at least twofold, so
// that a count rising by small steps does not rehash at every step. Never shrinks the map.
template <typename Map> void ReserveAhead(Map &map, std::size_t count)
{
    const auto room = static_cast<std::size_t>(static_cast<double>(map.bucket_count()) * map.max_load_factor());
    if (count > room)
        map.reserve(std::max(count, 2 * room));
}

// The same for a vector that will be appended to: its room grows at least twofold, as it would
// by itself, but in one step for everything announced.
template <typename T, typename Allocator> void ReserveAhead(std::vector<T, Allocator> &vector, std::size_t count)
{
    if (count > vector.capacity())
        vector.reserve(std::max(count, 2 * vector.capacity()));
}
