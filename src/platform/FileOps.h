// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFileIdentity.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>

// How a new name was claimed without replacing what might bear it: renameat2 with
// RENAME_NOREPLACE; a hard link then the removal of the old name (also a copy's anonymous
// file linked under its name); or an empty placeholder created exclusively and then renamed
// onto, for file systems with neither (exFAT and FAT through FUSE, sftp without hard links).
enum class TNoReplaceWay : std::uint8_t { RenameNoReplace, LinkUnlink, Placeholder };

// Outcome of a rename or copy. Error is the errno of the step that failed (0 on success), or
// Changed, so that a caller can say why a file was not moved. On success, Identity is the
// file under its new name as it stood right after the operation, and Way how the name was
// claimed.
struct TFileOpResult {
    // The path no longer held the file the caller expected; nothing was moved.
    static constexpr int Changed = -1;

    int Error = 0;
    TFileIdentity Identity;
    TNoReplaceWay Way = TNoReplaceWay::RenameNoReplace;

    bool Ok() const { return Error == 0; }
    std::string ErrorText() const;
};

// Rename and copy that never replace an existing file and never leave a partial file under a
// final name, and removal that takes only the file the caller means. Every file-system call
// that moves, creates, removes or identifies a file goes through a protected primitive, so
// that tests can inject the faults a file system or another program would cause. One object
// serves one thread: it remembers, per target folder, which way of claiming a name works
// there.
class TFileOps {
public:
    virtual ~TFileOps() = default;

    // The identity of the file a path names (the link itself for a symbolic link): 0 or errno.
    // With modified, also the modification time of the file the path leads to (a link's
    // target), which costs a second call only for a link.
    int Identify(const std::string &path, TFileIdentity &identity, std::time_t *modified = nullptr);
    // Opens the file at path for reading, never through a symbolic link (ELOOP), and gives the
    // identity and modification time of the file opened, as Identify gives them for the path:
    // the descriptor, or -1 with errno set. Reading through it reads the very file identified.
    int OpenIdentified(const std::string &path, TFileIdentity &identity, std::time_t &modified);

    // Gives the file a new name. Fails with EEXIST when anything already bears the new name,
    // and with Changed, moving nothing, when expected is given and from no longer holds that
    // file (same device, inode, size and modification time).
    TFileOpResult RenameNoReplace(const std::string &from, const std::string &to,
                                  const TFileIdentity *expected = nullptr);

    // Whether a successful rename reads back the identity of the renamed file (on by
    // default). It costs one more system call per file and serves only a journal for undo;
    // a caller that keeps none can switch it off, and then gets an unknown identity.
    void SetReadBackRenamed(bool value) { ReadBackRenamed = value; }

    // An object of the same settings for a second thread, or nullptr when the operations must
    // stay on this object's thread (a test's injected faults are counted on one).
    virtual std::unique_ptr<TFileOps> ForAnotherThread() const;

    // Copies a regular file to a new path, keeping its modification time and permission bits
    // where the target file system can hold them. The data goes into a temporary file in the
    // target folder, is flushed to disk and only then given the new name, exclusively: an
    // existing target makes the copy fail with EEXIST. With expected, the opened source must
    // be that file, else Changed. On any failure the source is untouched and nothing new is
    // left behind.
    TFileOpResult CopyNoReplace(const std::string &from, const std::string &to,
                                const TFileIdentity *expected = nullptr);

    // Removes the file at path only while it still is expected, a regular file: 0, errno, or
    // Changed when the path holds anything else.
    int RemoveIfSame(const std::string &path, const TFileIdentity &expected);

    // Makes a folder (path without or with its trailing "/") unless one is there: 0 when the
    // path then names a real folder, made says whether this call made it and identity is that
    // folder's. A file or a symbolic link standing where the folder must go is never followed
    // nor replaced: ENOTDIR. Other failures: their errno.
    int MakeFolder(const std::string &path, bool &made, TFileIdentity &identity);

    // Removes the folder at path only while it is the folder expected (device and inode) and
    // empty: 0, errno (ENOTEMPTY when something lies in it), or Changed when the path holds
    // anything else.
    int RemoveFolderIfSame(const std::string &path, const TFileIdentity &expected);

    // Removes the temporary files a killed copy left in a folder (regular files named
    // ".quillmark-copy-" and six letters or digits); returns how many went.
    int RemoveLeftoverCopies(const std::string &folder);

    // Whether new names in this folder had to be claimed by a placeholder: its file system
    // renames only by replacing and has no hard links.
    bool NeededPlaceholder(const std::string &folder) const;

protected:
    // renameat2 with RENAME_NOREPLACE; returns 0 or -1 with errno set, as do the others.
    virtual int SysRenameNoReplace(const char *from, const char *to);
    // An unnamed file in the folder (O_TMPFILE); returns the descriptor or -1 with errno.
    virtual int SysOpenAnonymous(const char *folder);
    // Gives an O_TMPFILE file a name, failing with EEXIST if the name is taken.
    virtual int SysLinkAnonymous(int fd, const char *to);
    // copy_file_range between the current offsets; returns bytes copied, 0 or -1 with errno.
    virtual ssize_t SysCopyRange(int in, int out, std::size_t length);
    // write; returns bytes written or -1 with errno.
    virtual ssize_t SysWrite(int fd, const void *data, std::size_t length);
    virtual int SysLink(const char *from, const char *to);
    virtual int SysUnlink(const char *path);
    // Plain rename, which replaces: used only onto a placeholder this object created and has
    // just checked.
    virtual int SysRename(const char *from, const char *to);
    virtual int SysLstat(const char *path, struct stat &st);
    virtual int SysFstat(int fd, struct stat &st);
    // Opens for reading without following a last-component link and without blocking on a
    // named pipe; the descriptor or -1 with errno.
    virtual int SysOpenToRead(const char *path);
    // A new empty file, created exclusively (O_CREAT | O_EXCL), write-only; the descriptor
    // or -1 with errno.
    virtual int SysOpenExclusive(const char *path);
    virtual int SysFchmod(int fd, mode_t mode);
    virtual int SysFutimens(int fd, const struct timespec times[2]);
    virtual int SysMkdir(const char *path);
    virtual int SysRmdir(const char *path);

private:
    bool ReadBackRenamed = true;
    // Target folders where renameat2 refused the flag (then LinkUnlink) or where link() was
    // refused too (Placeholder). Folders absent use RENAME_NOREPLACE.
    std::map<std::string, TNoReplaceWay> Ways;

    // How closely what a path holds must match a known file: in full (the file as the caller
    // saw it), by device and inode only (the same file, whatever was written to it), or the
    // same file still empty (a placeholder nobody has written to). Always a regular file.
    enum class TMatch : std::uint8_t { Identity, File, EmptyFile };
    static bool Matches(const struct stat &st, const TFileIdentity &expected, TMatch match);
    // 0 when the path holds the file, Changed when it holds another, errno when nothing.
    int Check(const std::string &path, const TFileIdentity &expected, TMatch match);
    int RemoveMatching(const std::string &path, const TFileIdentity &expected, TMatch match);

    int Claim(const std::string &from, const std::string &to, TNoReplaceWay &way);
    int UnlinkOldName(const std::string &from, const std::string &to);
    int RenameOntoPlaceholder(const std::string &from, const std::string &to);
    int OpenTemporaryName(const std::string &folder, std::string &name);
    int CopyData(int in, int out, std::uint64_t size);
    int CopyByReadWrite(int in, int out);
};
