// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>

// How much of a file's start its head hash covers.
constexpr std::size_t kHeadHashLength = 64 * 1024;

// The hash that tells a file again by its first bytes where its device and inode numbers
// changed (media ejected and re-attached): of bytes [0, length) of the file, length being
// kHeadHashLength or the whole of a shorter file. Never 0, which stands for "not known".
// The reader that has the head in memory already hashes it there instead of reading it again.
std::uint64_t HeadHashOf(const std::uint8_t *head, std::size_t length);
