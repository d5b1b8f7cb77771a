// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/FileOps.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

// File operations with faults switched on by the test: a file system that refuses
// RENAME_NOREPLACE, hard links, copy_file_range, O_TMPFILE, permission bits or times; a disk
// that fills up after a number of bytes of a copy; another program that meddles with the
// names a run creates; and a kill between two steps.
class TFaultyFileOps : public TFileOps {
public:
    bool RefuseNoReplace = false;                                             // renameat2 answers EINVAL
    bool RefuseLink = false;                                                  // link answers EPERM
    bool RefuseCopyRange = false;                                             // copy_file_range answers EXDEV
    bool RefuseAnonymous = false;                                             // O_TMPFILE answers EOPNOTSUPP
    bool RefuseFchmod = false;                                                // fchmod answers ENOSYS
    bool RefuseFutimens = false;                                              // futimens answers EPERM
    bool RefuseTruncate = false;                                              // ftruncate answers EPERM
    int RefuseUnlink = 0;                                                     // unlink answers this errno (0: it works)
    std::uint64_t FailAfterBytes = std::numeric_limits<std::uint64_t>::max(); // then ENOSPC
    // Another program creates this file with the text "intruder" while a copy is under way.
    std::string IntruderPath;
    // The file system stamps a file renamed onto a placeholder with the time of the rename
    // (fusefat does).
    bool StampsMovedFiles = false;
    // utimensat that leaves one of the two times as it is (UTIME_OMIT) answers success and
    // changes nothing (fusefat does).
    bool IgnoresOneTimeAlone = false;
    // What another program does once while a copy's data is under way (set again for another).
    std::function<void()> DuringCopy;

    // What another program does to a file right after the run created it exclusively.
    enum class TMeddling : std::uint8_t { None, WritesIntoIt, ReplacesIt, RemovesIt };
    TMeddling Meddling = TMeddling::None;
    std::string MeddledPath;

    // The process is killed (SIGKILL) right before this call; only for a forked child.
    enum class TStep : std::uint8_t { None, Unlink, Rename };
    TStep KilledBefore = TStep::None;

    int RenameNoReplaceCalls = 0;
    // Called before each rename without replacing, with its paths: an errno fails that rename,
    // 0 lets it go on (the test may change the folder meanwhile, as another program would).
    std::function<int(const std::string &from, const std::string &to)> BeforeRename;

    // The file systems the tests meet: exfat-fuse refuses the rename flag, hard links and
    // O_TMPFILE (as measured); fusefat refuses permission bits, times on an open file
    // and truncation as well, and sets no time alone.
    void LikeExFatThroughFuse();
    void LikeFatThroughFuse();

    // The faults and counts above belong to one thread: a run does not hand work to another.
    std::unique_ptr<TFileOps> ForAnotherThread() const override { return nullptr; }

protected:
    int SysRenameNoReplace(const TAt &from, const TAt &to) override;
    int SysOpenAnonymous(int folder) override;
    ssize_t SysCopyRange(int in, int out, std::size_t length) override;
    ssize_t SysWrite(int fd, const void *data, std::size_t length) override;
    int SysLink(const TAt &from, const TAt &to) override;
    int SysUnlink(const TAt &at) override;
    int SysRename(const TAt &from, const TAt &to) override;
    int SysOpenExclusive(const TAt &at) override;
    int SysFchmod(int fd, mode_t mode) override;
    int SysFutimens(int fd, const struct timespec times[2]) override;
    int SysTruncate(int fd, off_t length) override;
    int SysSetTimes(const TAt &at, const struct timespec times[2]) override;

private:
    // Shortens a transfer so it stops at the limit; false once the limit is reached.
    bool Allow(std::size_t &length);
    void Intrude();
    void Meddle(const std::string &path);
    void KillBefore(TStep step) const;

    std::uint64_t Written = 0;
};
