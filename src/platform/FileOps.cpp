// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open descriptor closed when it goes out of scope; EINTR on close is not retried, as
// Linux has already released the descriptor then.
class TFd {
public:
    explicit TFd(int fd = -1) : Fd(fd) {}
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

// File systems that do not know a flag or an operation answer with one of these.
bool IsUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

std::string ParentFolder(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::int64_t MTimeNs(const struct stat &st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TFileIdentity IdentityOf(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), MTimeNs(st)};
}

TFileOpResult Success(const struct stat &st)
{
    TFileOpResult result;
    result.Identity = IdentityOf(st);
    result.Size = static_cast<std::uint64_t>(st.st_size);
    result.MTimeNs = MTimeNs(st);
    return result;
}

TFileOpResult Failure(int error)
{
    TFileOpResult result;
    result.Error = error;
    return result;
}

// Links an anonymous O_TMPFILE file under a name; fails with EEXIST if the name is taken.
// AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on older kernels, so the /proc link is the
// fallback an ordinary user takes.
int LinkAnonymous(int fd, const std::string &to)
{
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procPath, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

// Makes a new directory entry durable. Best effort: the file is already in place, and a
// folder that cannot be flushed does not make the copy any less complete.
void SyncFolder(const std::string &folder)
{
    TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

} // namespace

std::string TFileOpResult::ErrorText() const
{
    char buffer[256];
    return strerror_r(Error, buffer, sizeof buffer);
}

int TFileOps::SysRenameNoReplace(const char *from, const char *to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int TFileOps::SysOpenAnonymous(const char *folder)
{
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

ssize_t TFileOps::SysCopyRange(int in, int out, std::size_t length)
{
    return ::copy_file_range(in, nullptr, out, nullptr, length, 0);
}

ssize_t TFileOps::SysWrite(int fd, const void *data, std::size_t length)
{
    return ::write(fd, data, length);
}

int TFileOps::Identify(const std::string &path, TFileIdentity &identity)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno;
    identity = IdentityOf(st);
    return 0;
}

int TFileOps::RemoveIfSame(const std::string &path, const TFileIdentity &expected)
{
    TFileIdentity found;
    if (const int error = Identify(path, found))
        return error;
    if (!(found == expected))
        return TFileOpResult::Changed;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

TFileOpResult TFileOps::RenameNoReplace(const std::string &from, const std::string &to,
                                        const TFileIdentity *expected)
{
    if (expected) {
        TFileIdentity found;
        if (const int error = Identify(from, found))
            return Failure(error);
        if (!(found == *expected))
            return Failure(TFileOpResult::Changed);
    }
    if (SysRenameNoReplace(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (!IsUnsupported(error))
            return Failure(error);
        // The file system refuses RENAME_NOREPLACE: a hard link is just as exclusive.
        if (::link(from.c_str(), to.c_str()) != 0)
            return Failure(errno);
        if (::unlink(from.c_str()) != 0) {
            // Undo the link so the file keeps exactly the one name it had.
            const int unlinkError = errno;
            ::unlink(to.c_str());
            return Failure(unlinkError);
        }
    }
    // The file has its new name now, whatever stat says: report the move, with no size or
    // time if they cannot be read.
    struct stat st {};
    if (!ReadBackRenamed || ::stat(to.c_str(), &st) != 0)
        return TFileOpResult{};
    return Success(st);
}

int TFileOps::CopyByReadWrite(int in, int out)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = SysWrite(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

int TFileOps::CopyData(int in, int out, std::uint64_t size)
{
    // copy_file_range lets the kernel (or the file system, by reflink) move the data; it
    // refuses across file systems on older kernels (EXDEV) and on some file systems at all.
    // Whatever it leaves, including a file that grew meanwhile, the plain loop finishes:
    // both descriptors' offsets have advanced together.
    std::uint64_t copied = 0;
    while (copied < size) {
        const ssize_t n = SysCopyRange(in, out, static_cast<std::size_t>(1) << 26);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || IsUnsupported(errno))
                break;
            return errno;
        }
        if (n == 0)
            break;
        copied += static_cast<std::uint64_t>(n);
    }
    return CopyByReadWrite(in, out);
}

TFileOpResult TFileOps::CopyNoReplace(const std::string &from, const std::string &to,
                                      const TFileIdentity *expected)
{
    TFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return Failure(errno);
    struct stat source {};
    if (::fstat(in.Get(), &source) != 0)
        return Failure(errno);
    if (expected && !(IdentityOf(source) == *expected))
        return Failure(TFileOpResult::Changed);
    if (!S_ISREG(source.st_mode))
        return Failure(S_ISDIR(source.st_mode) ? EISDIR : EINVAL);

    // Fail early on a taken or unusable name rather than after copying the whole file; the
    // exclusive link at the end still decides.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0)
        return Failure(EEXIST);
    if (errno != ENOENT)
        return Failure(errno);

    const std::string folder = ParentFolder(to);
    // An anonymous temporary file vanishes by itself if the process dies; where the file
    // system has no O_TMPFILE, a hidden name in the same folder, created exclusively.
    std::string tempName;
    int outFd = SysOpenAnonymous(folder.c_str());
    if (outFd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failure(errno);
        tempName = folder + "/.quillmark-copy-XXXXXX";
        outFd = ::mkostemp(tempName.data(), O_CLOEXEC);
        if (outFd < 0)
            return Failure(errno);
    }
    TFd out(outFd);

    auto fail = [&](int error) {
        if (!tempName.empty())
            ::unlink(tempName.c_str());
        return Failure(error);
    };

    if (const int error = CopyData(in.Get(), out.Get(), static_cast<std::uint64_t>(source.st_size)))
        return fail(error);
    if (::fchmod(out.Get(), source.st_mode & 0777) != 0)
        return fail(errno);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out.Get(), times) != 0)
        return fail(errno);
    if (::fsync(out.Get()) != 0)
        return fail(errno);
    struct stat copy {};
    if (::fstat(out.Get(), &copy) != 0)
        return fail(errno);

    if (tempName.empty()) {
        if (const int error = LinkAnonymous(out.Get(), to))
            return fail(error);
    } else {
        const TFileOpResult moved = RenameNoReplace(tempName, to);
        if (!moved.Ok())
            return fail(moved.Error);
    }
    SyncFolder(folder);
    return Success(copy);
}
