// SPDX-License-Identifier: GPL-3.0-or-later

#include "exif/TImageFile.h"

#include "base/HeadHash.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The head of a photo, where its EXIF segment normally starts; a window this size also holds
// a whole segment (marker and at most 65535 bytes) wherever it starts.
constexpr std::size_t kWindowSize = 2 + 0xFFFF;

// What a read outside the window brings in at least.
constexpr std::size_t kSpillSize = 4096;

// Positions are 32-bit and signed in the reader's model of a file.
constexpr std::uint64_t kPositionLimit = 0x80000000u;

// pread until size bytes are in or the file ends; the count read, or -1 on an error.
long long ReadAt(int handle, std::uint8_t *dest, std::size_t size, std::uint64_t position)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(handle, dest + done, size - done, off_t(position + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return (long long)done;
}

// True when [start, start + length) holds [position, position + size); no sum can wrap.
bool Holds(std::uint64_t start, std::size_t length, std::uint64_t position, std::size_t size)
{
    return position >= start && position - start <= length && size <= length - (position - start);
}

} // namespace

TImageFile::TImageFile() : Window(kWindowSize)
{
}

TImageFile::~TImageFile()
{
    Close();
}

TImageFile::TOpenResult TImageFile::Open(const std::string &path)
{
    Close();
    // O_NONBLOCK keeps a named pipe that carries a photo's name from blocking the open.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return errno == ENOENT || errno == ENOTDIR ? TOpenResult::Missing : TOpenResult::Failed;
    return Adopt(handle);
}

TImageFile::TOpenResult TImageFile::Adopt(int handle)
{
    Close();
    Handle = handle;

    // The head in one read. A read that stops short has met the end of a regular file, so
    // the common small photo costs no call to learn its size; a folder fails here, and so does
    // a pipe, which cannot be read at a position.
    const ssize_t got = pread(handle, Window.data(), Window.size(), 0);
    if (got < 0) {
        const bool folder = errno == EISDIR;
        Close();
        return folder ? TOpenResult::Missing : TOpenResult::Failed;
    }
    WindowLength = std::size_t(got);
    Size = WindowLength;
    if (WindowLength == Window.size()) {
        struct stat info;
        if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
            Close();
            return TOpenResult::Failed;
        }
        Size = std::max<std::uint64_t>(Size, std::uint64_t(info.st_size));
    }
    return TOpenResult::Opened;
}

std::uint64_t TImageFile::HeadHash() const
{
    return HeadHashOf(Window.data(), std::min(WindowLength, kHeadHashLength));
}

void TImageFile::Close()
{
    if (Handle >= 0)
        ::close(Handle);
    Handle = -1;
    Size = 0;
    Current = 0;
    WindowStart = 0;
    WindowLength = 0;
    SpillStart = 0;
    SpillLength = 0;
}

void TImageFile::Load(std::uint32_t position, std::size_t size)
{
    const std::uint64_t end = std::min<std::uint64_t>(Size, std::uint64_t(position) + size);
    if (position >= WindowStart && end <= WindowStart + WindowLength)
        return; // already in memory
    WindowStart = position;
    WindowLength = 0;
    if (Handle < 0 || position >= Size)
        return;
    // Asking for no more than the file holds saves the call that would only report its end.
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(Window.size(), Size - position));
    const long long got = ReadAt(Handle, Window.data(), wanted, position);
    WindowLength = got > 0 ? std::size_t(got) : 0;
}

bool TImageFile::Seek(std::uint32_t position)
{
    if (position >= kPositionLimit)
        return false;
    Current = position;
    return true;
}

// Points bytes at [position, position + size) of the file: in the window when it holds them,
// otherwise in the spill buffer, which a miss fills with at least a few KiB from the position
// on, so that a directory lying outside the window still costs one read per many entries.
// False when the file is shorter or the read fails.
bool TImageFile::Fetch(std::uint64_t position, std::size_t size, const std::uint8_t *&bytes)
{
    if (Handle < 0 || position > Size || size > Size - position)
        return false;
    if (Holds(WindowStart, WindowLength, position, size)) {
        bytes = Window.data() + (position - WindowStart);
        return true;
    }
    if (!Holds(SpillStart, SpillLength, position, size)) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(std::max(size, kSpillSize), Size - position));
        Spill.resize(std::max(Spill.size(), wanted));
        const long long got = ReadAt(Handle, Spill.data(), wanted, position);
        SpillStart = position;
        SpillLength = got > 0 ? std::size_t(got) : 0;
        if (SpillLength < size)
            return false;
    }
    bytes = Spill.data() + (position - SpillStart);
    return true;
}

bool TImageFile::Read(void *dest, std::size_t size)
{
    const std::uint8_t *bytes = nullptr;
    if (!Fetch(Current, size, bytes))
        return false;
    std::memcpy(dest, bytes, size);
    Current += std::uint32_t(size);
    return true;
}

bool TImageFile::ReadBytesAt(std::uint64_t position, void *dest, std::size_t size)
{
    const std::uint8_t *bytes = nullptr;
    if (!Fetch(position, size, bytes))
        return false;
    std::memcpy(dest, bytes, size);
    return true;
}

std::string_view TImageFile::Peek(std::size_t size)
{
    const std::uint64_t left = Current < Size ? Size - Current : 0;
    const std::size_t available = size < left ? size : std::size_t(left);
    const std::uint8_t *bytes = nullptr;
    if (available == 0 || !Fetch(Current, available, bytes))
        return {};
    return {reinterpret_cast<const char *>(bytes), available};
}
