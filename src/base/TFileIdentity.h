// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// Which file a path led to when it was last looked at: the device and inode name the file
// itself, the size and modification time say whether its content may have changed since. A
// record keeps the identity of the file it analysed, and the journal the identity of the file
// each operation left, so that a run or an undo acts on that file and never on another that
// took its name meanwhile. All zero: not known.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::int64_t MTimeNs = 0; // nanoseconds since the Unix epoch

    bool Known() const { return Inode != 0; }
    // The same file: same device and inode.
    bool SameFile(const TFileIdentity &other) const { return Device == other.Device && Inode == other.Inode; }
    // The same file with the same size and modification time.
    bool operator==(const TFileIdentity &other) const = default;
};
