// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileContents.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed with its holder.
class TReadOnly {
public:
    // A symbolic link as the last part of the path makes the open fail, which leaves Handle
    // negative.
    explicit TReadOnly(const std::string &path) : Handle(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {}
    ~TReadOnly()
    {
        if (Handle >= 0)
            ::close(Handle);
    }
    // A copy would close the same descriptor a second time.
    TReadOnly(const TReadOnly &) = delete;
    TReadOnly &operator=(const TReadOnly &) = delete;

    int Handle;
};

// Fills the buffer from the descriptor; false on an error or an end before it is full.
bool ReadFull(int handle, char *buffer, std::size_t size)
{
    while (size > 0) {
        // A read may return fewer bytes than asked for, so the loop goes on from where it stopped.
        const ssize_t got = ::read(handle, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, for example because it shrank after its size was taken.
        if (got <= 0)
            return false;
        buffer += got;
        size -= std::size_t(got);
    }
    return true;
}

} // namespace

bool SameFileContents(const std::string &path, const std::string &otherPath)
{
    const TReadOnly one(path);
    const TReadOnly other(otherPath);
    struct stat oneInfo {};
    struct stat otherInfo {};
    if (one.Handle < 0 || other.Handle < 0 || ::fstat(one.Handle, &oneInfo) != 0
        || ::fstat(other.Handle, &otherInfo) != 0 || !S_ISREG(oneInfo.st_mode) || !S_ISREG(otherInfo.st_mode)
        || oneInfo.st_size != otherInfo.st_size)
        return false;
    // One device and inode number mean two names of one file, such as hard links, so nothing needs
    // reading.
    if (oneInfo.st_dev == otherInfo.st_dev && oneInfo.st_ino == otherInfo.st_ino)
        return true;
    constexpr std::size_t kChunk = 1 << 16;
    std::array<char, kChunk> oneBytes;
    std::array<char, kChunk> otherBytes;
    // A file of 150,000 bytes is compared in pieces of 65,536, 65,536 and 18,928. Two empty files
    // skip the loop and count as the same.
    for (off_t left = oneInfo.st_size; left > 0;) {
        const std::size_t size = left < off_t(kChunk) ? std::size_t(left) : kChunk;
        if (!ReadFull(one.Handle, oneBytes.data(), size) || !ReadFull(other.Handle, otherBytes.data(), size)
            || std::memcmp(oneBytes.data(), otherBytes.data(), size) != 0)
            return false;
        left -= off_t(size);
    }
    return true;
}
