// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileOps.h"

#include <cstdint>
#include <limits>
#include <string>

// File operations with faults switched on by the test: a file system that refuses
// RENAME_NOREPLACE, copy_file_range or O_TMPFILE, and a disk that fills up after a number of
// bytes of a copy.
class TFaultyFileOps : public TFileOps {
public:
    bool RefuseNoReplace = false;   // renameat2 answers EINVAL
    bool RefuseCopyRange = false;   // copy_file_range answers EXDEV
    bool RefuseAnonymous = false;   // O_TMPFILE answers EOPNOTSUPP
    std::uint64_t FailAfterBytes = std::numeric_limits<std::uint64_t>::max(); // then ENOSPC
    // Another program creates this file with the text "intruder" while a copy is under way.
    std::string IntruderPath;

protected:
    int SysRenameNoReplace(const char *from, const char *to) override;
    int SysOpenAnonymous(const char *folder) override;
    ssize_t SysCopyRange(int in, int out, std::size_t length) override;
    ssize_t SysWrite(int fd, const void *data, std::size_t length) override;

private:
    // Shortens a transfer so it stops at the limit; false once the limit is reached.
    bool Allow(std::size_t &length);
    void Intrude();

    std::uint64_t Written = 0;
};
