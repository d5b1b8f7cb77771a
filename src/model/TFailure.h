// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// Why an operation on a file failed, as a value: the core decides, and each front end says
// it in its own words (the window in Chinese, the command line in English and, for --json, in
// the stable words of TFailReason's comments).
enum class TFailReason : std::uint8_t {
    frNone = 0,
    frTargetExists,         // target-exists: something already bears the new name
    frChangedSinceAnalysis, // changed-since-analysis: the path no longer holds the file analysed
    frCopyChanged,          // copy-changed: undo keeps a copy that changed after the run
    frSourceMissing,        // source-missing: undo keeps a copy whose source is gone or changed
    frUnreadable,           // unreadable: a photo that cannot be read
    frNoFileDate,           // no-file-date: to be named after a file date it does not have
    frFolderBlocked,        // folder-blocked: a file or a link stands where a date folder must go
    frPermissionDenied,     // permission-denied (EACCES, EPERM)
    frReadOnlyFileSystem,   // read-only-file-system (EROFS)
    frNoSpace,              // no-space (ENOSPC, EDQUOT)
    frNotFound,             // not-found (ENOENT)
    frNameTooLong,          // name-too-long (ENAMETOOLONG)
    frOtherDevice,          // other-device (EXDEV)
    frSystemError,          // system-error: any other errno
    frCompanionTaken,       // companion-taken: something already bears a companion file's new name
    frCompanionFailed,      // companion-failed: a companion file could not be moved; its group went back
};

// A failure: its reason and, where the system reported one, the errno.
struct TFailure {
    TFailReason Reason = TFailReason::frNone;
    int Error = 0;

    bool Failed() const { return Reason != TFailReason::frNone; }
    // The reason that an errno stands for; 0 is no failure.
    static TFailure FromErrno(int error);
    static TFailure Of(TFailReason reason) { return {reason, 0}; }
};
