// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/HeadHash.h"

#include <bit>
#include <cstring>

std::uint64_t HeadHashOf(const std::uint8_t *head, std::size_t length)
{
    // FNV-1a over 8-byte words, each read as little-endian, then a final mix; the length
    // counts, so a short file and its zero-padded twin differ. Whole words are loaded at once
    // on a little-endian machine: the hash runs over every photo an analysis reads.
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * 0x100000001b3ULL;
        return hash ^ (hash >> 29);
    };
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ length;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= length; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, head + i, sizeof word);
            hash = mix(hash, word);
        }
    }
    for (; i < length; i += 8) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8 && i + k < length; ++k)
            word |= static_cast<std::uint64_t>(head[i + k]) << (8 * k);
        hash = mix(hash, word);
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash == 0 ? 1 : hash;
}
