// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file opened for reading and served from memory. Opening reads the head of the file (its
// first 64 KiB, where the EXIF data of a photo lies) in one system call; Load moves that window
// elsewhere when a segment lies beyond it, and a read outside the window fetches its bytes and
// a few KiB after them with one positioned read, so every byte of the file stays reachable
// without a system call per byte.
//
// Positions follow the EXIF reader's model: they are 32-bit, a position of 2^31 or more cannot
// be set, and a read that cannot deliver all the bytes asked for fails.
class TImageFile {
public:
    enum class TOpenResult {
        Opened,
        Missing, // no such file, or a folder: there is no file to read
        Failed,  // the file exists but cannot be read (no access, not a regular file)
    };

    TImageFile();
    ~TImageFile();
    TImageFile(const TImageFile &) = delete;
    TImageFile &operator=(const TImageFile &) = delete;

    TOpenResult Open(const std::string &path);
    // Takes a descriptor opened for reading (and closes it with Close, whatever the result)
    // and reads the head as Open does: for a caller that opened the file itself.
    TOpenResult Adopt(int handle);
    void Close();
    bool IsOpen() const { return Handle >= 0; }
    // The head hash (base/HeadHash.h) of the file just opened, from the head that opening
    // read: valid until the first Load or read beyond the head.
    std::uint64_t HeadHash() const;
    std::uint64_t FileSize() const { return Size; }

    // Makes sure the bytes [position, position + size) are in memory (as far as the file
    // reaches, at most a window of 64 KiB), so that the reads that follow need no system call.
    void Load(std::uint32_t position, std::size_t size);

    std::uint32_t Position() const { return Current; }
    // False, position unchanged, for a position of 2^31 or more.
    bool Seek(std::uint32_t position);
    // Exactly size bytes at the position, which then moves past them; false if the file ends
    // first or the read fails.
    bool Read(void *dest, std::size_t size);
    // Exactly size bytes at a 64-bit position, past the 2 GiB the position model reaches: the
    // box walk of a video seeks over its media data, which can be larger. The position stays.
    bool ReadBytesAt(std::uint64_t position, void *dest, std::size_t size);
    // Up to size bytes at the position, fewer where the file ends; the position stays. Empty
    // when a read fails. The view lives until the next call.
    std::string_view Peek(std::size_t size);

private:
    bool Fetch(std::uint64_t position, std::size_t size, const std::uint8_t *&bytes);

    int Handle = -1;
    std::uint64_t Size = 0;
    std::uint32_t Current = 0;
    std::vector<std::uint8_t> Window; // bytes [WindowStart, WindowStart + WindowLength)
    std::uint64_t WindowStart = 0;
    std::size_t WindowLength = 0;
    std::vector<std::uint8_t> Spill; // bytes [SpillStart, SpillStart + SpillLength), read on a miss
    std::uint64_t SpillStart = 0;
    std::size_t SpillLength = 0;
};
