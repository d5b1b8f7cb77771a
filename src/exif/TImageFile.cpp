#include "exif/TImageFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The head of a photo: an EXIF segment holds at most 64 KiB and normally starts within the
// first few hundred bytes.
constexpr std::size_t kWindowSize = 64 * 1024;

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

} // namespace

TImageFile::TImageFile() : Window(kWindowSize) {}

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
    struct stat info;
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(handle);
        return folder ? TOpenResult::Missing : TOpenResult::Failed;
    }
    Handle = handle;
    Size = std::uint64_t(info.st_size);
    Current = 0;
    Load(0);
    return TOpenResult::Opened;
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
}

void TImageFile::Load(std::uint32_t position)
{
    WindowStart = position;
    WindowLength = 0;
    if (Handle < 0 || position >= Size)
        return;
    const long long got = ReadAt(Handle, Window.data(), Window.size(), position);
    WindowLength = got > 0 ? std::size_t(got) : 0;
}

bool TImageFile::Seek(std::uint32_t position)
{
    if (position >= kPositionLimit)
        return false;
    Current = position;
    return true;
}

// Points bytes at [position, position + size) of the file: inside the window when it holds
// them, otherwise read into Scratch. False when the file is shorter or the read fails.
bool TImageFile::Fetch(std::uint64_t position, std::size_t size, const std::uint8_t *&bytes)
{
    if (Handle < 0 || position > Size || size > Size - position)
        return false;
    if (position >= WindowStart && position - WindowStart <= WindowLength &&
        size <= WindowLength - (position - WindowStart)) {
        bytes = Window.data() + (position - WindowStart);
        return true;
    }
    Scratch.resize(size);
    if (ReadAt(Handle, Scratch.data(), size, position) != (long long)size)
        return false;
    bytes = Scratch.data();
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

std::string_view TImageFile::Peek(std::size_t size)
{
    const std::uint64_t left = Current < Size ? Size - Current : 0;
    const std::size_t available = size < left ? size : std::size_t(left);
    const std::uint8_t *bytes = nullptr;
    if (available == 0 || !Fetch(Current, available, bytes))
        return {};
    return {reinterpret_cast<const char *>(bytes), available};
}
