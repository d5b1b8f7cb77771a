// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TFailure.h"

#include <cerrno>

// Maps an errno to a reason and keeps the number beside it, so codes that share a reason, such as
// EACCES and EPERM, stay distinguishable.
TFailure TFailure::FromErrno(int error)
{
    switch (error) {
    case 0:
        return {};
    // POSIX lets a rename onto a non-empty directory report either code.
    case EEXIST:
    case ENOTEMPTY:
        return {TFailReason::frTargetExists, error};
    case EACCES:
    case EPERM:
        return {TFailReason::frPermissionDenied, error};
    case EROFS:
        return {TFailReason::frReadOnlyFileSystem, error};
    case ENOSPC:
    case EDQUOT:
        return {TFailReason::frNoSpace, error};
    case ENOENT:
        return {TFailReason::frNotFound, error};
    case ENAMETOOLONG:
        return {TFailReason::frNameTooLong, error};
    case EXDEV:
        return {TFailReason::frOtherDevice, error};
    // EIO, for one, lands here, so any nonzero error counts as failed.
    default:
        return {TFailReason::frSystemError, error};
    }
}
