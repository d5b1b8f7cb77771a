// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFileIdentity.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

// Outcome of a rename or copy. Error is the errno of the step that failed (0 on success), so a
// caller can say why a file was not moved. On success, Size and MTimeNs describe the file
// under its new name as it stood right after the operation.
struct TFileOpResult {
    int Error = 0;
    std::uint64_t Size = 0;
    std::int64_t MTimeNs = 0; // nanoseconds since the Unix epoch
    TFileIdentity Identity;   // the file under its new name right after the operation

    // Error when the source path no longer holds the file expected: nothing was moved.
    static constexpr int Changed = -1;

    bool Ok() const { return Error == 0; }
    std::string ErrorText() const;
};

// Rename and copy that never replace an existing file and never leave a partial file under a
// final name. The protected primitives are the system calls that can fail midway; tests
// override them to inject faults.
class TFileOps {
public:
    virtual ~TFileOps() = default;

    // Gives the file a new name. Fails with EEXIST when anything already bears the new name.
    TFileOpResult RenameNoReplace(const std::string &from, const std::string &to,
                                  const TFileIdentity *expected = nullptr);

    // Whether a successful rename reads back the file's size and modification time (on by
    // default). They cost one more system call per file and serve only a journal for undo;
    // a caller that keeps none can switch them off, and then gets 0 for both.
    void SetReadBackRenamed(bool value) { ReadBackRenamed = value; }

    // Copies a regular file to a new path, keeping its modification time and permission bits.
    // The data goes into a temporary file in the target folder, is flushed to disk and only
    // then linked under the new name, exclusively: an existing target makes the copy fail
    // with EEXIST. On any failure the source is untouched and nothing new is left behind.
    TFileOpResult CopyNoReplace(const std::string &from, const std::string &to,
                                const TFileIdentity *expected = nullptr);

    // The identity of the file at path (not following a final link); 0 or errno.
    int Identify(const std::string &path, TFileIdentity &identity);
    // Removes the file at path only while it is still expected; 0, errno or Changed.
    int RemoveIfSame(const std::string &path, const TFileIdentity &expected);

protected:
    // renameat2 with RENAME_NOREPLACE; returns 0 or -1 with errno set.
    virtual int SysRenameNoReplace(const char *from, const char *to);
    // An unnamed file in the folder (O_TMPFILE); returns the descriptor or -1 with errno.
    virtual int SysOpenAnonymous(const char *folder);
    // copy_file_range between the current offsets; returns bytes copied, 0 or -1 with errno.
    virtual ssize_t SysCopyRange(int in, int out, std::size_t length);
    // write; returns bytes written or -1 with errno.
    virtual ssize_t SysWrite(int fd, const void *data, std::size_t length);

private:
    bool ReadBackRenamed = true;

    int CopyData(int in, int out, std::uint64_t size);
    int CopyByReadWrite(int in, int out);
};
