// SPDX-License-Identifier: GPL-3.0-or-later

#include "FaultyFileOps.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each override first applies the fault that the test switched on, then passes the call to
// TFileOps, so whatever is not refused happens on the real file system. Refusals set errno and
// return -1 as the system call would. Both ways of copying data, SysCopyRange and SysWrite, go
// through Allow and share the Written count, so a change of method halfway through doesn't reset
// the limit.
int Refused(int error)
{
    errno = error;
    return -1;
}

} // namespace

void TFaultyFileOps::LikeExFatThroughFuse()
{
    RefuseNoReplace = true;
    RefuseLink = true;
    RefuseAnonymous = true;
}

void TFaultyFileOps::LikeFatThroughFuse()
{
    LikeExFatThroughFuse();
    RefuseFchmod = true;
    RefuseFutimens = true;
    RefuseTruncate = true;
    IgnoresOneTimeAlone = true;
}

int TFaultyFileOps::SysRenameNoReplace(const TAt &from, const TAt &to)
{
    // Counted, and the hook called, before the refusal, so a test sees attempts that end in EINVAL
    // too.
    ++RenameNoReplaceCalls;
    if (BeforeRename)
        if (const int error = BeforeRename(from.Path, to.Path))
            return Refused(error);
    if (RefuseNoReplace)
        return Refused(EINVAL);
    return TFileOps::SysRenameNoReplace(from, to);
}

int TFaultyFileOps::SysOpenAnonymous(int folder)
{
    if (RefuseAnonymous)
        return Refused(EOPNOTSUPP);
    return TFileOps::SysOpenAnonymous(folder);
}

void TFaultyFileOps::Intrude()
{
    // Cleared before it runs, so that the callback can set DuringCopy again for the next transfer.
    if (DuringCopy)
        std::exchange(DuringCopy, nullptr)();
    if (IntruderPath.empty())
        return;
    std::ofstream(IntruderPath, std::ios::binary) << "intruder";
    IntruderPath.clear();
}

bool TFaultyFileOps::Allow(std::size_t &length)
{
    Intrude();
    if (Written >= FailAfterBytes) {
        errno = ENOSPC;
        return false;
    }
    // With a limit of 10 and 8 bytes written, a request for 5 is cut to 2; the next call finds the
    // limit reached and gets ENOSPC. The check above keeps this subtraction from wrapping around.
    if (length > FailAfterBytes - Written)
        length = static_cast<std::size_t>(FailAfterBytes - Written);
    return true;
}

ssize_t TFaultyFileOps::SysCopyRange(int in, int out, std::size_t length)
{
    // Refused ahead of Allow, so the intruder waits for the write that really moves data.
    if (RefuseCopyRange)
        return Refused(EXDEV);
    if (!Allow(length))
        return -1;
    const ssize_t n = TFileOps::SysCopyRange(in, out, length);
    if (n > 0)
        Written += static_cast<std::uint64_t>(n);
    return n;
}

ssize_t TFaultyFileOps::SysWrite(int fd, const void *data, std::size_t length)
{
    if (!Allow(length))
        return -1;
    const ssize_t n = TFileOps::SysWrite(fd, data, length);
    if (n > 0)
        Written += static_cast<std::uint64_t>(n);
    return n;
}

int TFaultyFileOps::SysLink(const TAt &from, const TAt &to)
{
    if (RefuseLink)
        return Refused(EPERM);
    return TFileOps::SysLink(from, to);
}

void TFaultyFileOps::KillBefore(TStep step) const
{
    if (KilledBefore == step)
        ::raise(SIGKILL);
}

int TFaultyFileOps::SysUnlink(const TAt &at)
{
    KillBefore(TStep::Unlink);
    if (RefuseUnlink != 0) {
        errno = RefuseUnlink;
        return -1;
    }
    return TFileOps::SysUnlink(at);
}

int TFaultyFileOps::SysRename(const TAt &from, const TAt &to)
{
    KillBefore(TStep::Rename);
    const int result = TFileOps::SysRename(from, to);
    // Null times mean the present moment, and the flag stamps a symbolic link itself, not its
    // target.
    if (result == 0 && StampsMovedFiles)
        ::utimensat(AT_FDCWD, to.Path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return result;
}

void TFaultyFileOps::Meddle(const std::string &path)
{
    if (Meddling == TMeddling::None || MeddledPath != path)
        return;
    switch (Meddling) {
    case TMeddling::WritesIntoIt:
        std::ofstream(path, std::ios::binary | std::ios::app) << "intruder";
        break;
    case TMeddling::ReplacesIt:
        ::unlink(path.c_str());
        std::ofstream(path, std::ios::binary) << "intruder";
        break;
    case TMeddling::RemovesIt:
        ::unlink(path.c_str());
        break;
    case TMeddling::None:
        break;
    }
    // Reset so that the meddling happens once, and a later creation of the same path is left
    // alone.
    Meddling = TMeddling::None;
}

int TFaultyFileOps::SysOpenExclusive(const TAt &at)
{
    // The descriptor is opened before the meddling: after ReplacesIt it still refers to the
    // unlinked file, while the path names the intruder's.
    const int fd = TFileOps::SysOpenExclusive(at);
    if (fd >= 0)
        Meddle(at.Path);
    return fd;
}

int TFaultyFileOps::SysFchmod(int fd, mode_t mode)
{
    if (RefuseFchmod)
        return Refused(ENOSYS);
    return TFileOps::SysFchmod(fd, mode);
}

int TFaultyFileOps::SysFutimens(int fd, const struct timespec times[2])
{
    if (RefuseFutimens)
        return Refused(EPERM);
    return TFileOps::SysFutimens(fd, times);
}

int TFaultyFileOps::SysTruncate(int fd, off_t length)
{
    if (RefuseTruncate)
        return Refused(EPERM);
    return TFileOps::SysTruncate(fd, length);
}

int TFaultyFileOps::SysSetTimes(const TAt &at, const struct timespec times[2])
{
    if (IgnoresOneTimeAlone && (times[0].tv_nsec == UTIME_OMIT || times[1].tv_nsec == UTIME_OMIT))
        return 0;
    return TFileOps::SysSetTimes(at, times);
}
