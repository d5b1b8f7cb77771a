// SPDX-License-Identifier: GPL-3.0-or-later

#include "FaultyFileOps.h"

#include <cerrno>
#include <fstream>

int TFaultyFileOps::SysRenameNoReplace(const char *from, const char *to)
{
    if (RefuseNoReplace) {
        errno = EINVAL;
        return -1;
    }
    return TFileOps::SysRenameNoReplace(from, to);
}

int TFaultyFileOps::SysOpenAnonymous(const char *folder)
{
    if (RefuseAnonymous) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return TFileOps::SysOpenAnonymous(folder);
}

void TFaultyFileOps::Intrude()
{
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
    if (length > FailAfterBytes - Written)
        length = static_cast<std::size_t>(FailAfterBytes - Written);
    return true;
}

ssize_t TFaultyFileOps::SysCopyRange(int in, int out, std::size_t length)
{
    if (RefuseCopyRange) {
        errno = EXDEV;
        return -1;
    }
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
