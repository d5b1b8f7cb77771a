// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFileIdentity.h"
#include "base/TextHash.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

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
    TFileOps() = default;
    virtual ~TFileOps();
    TFileOps(const TFileOps &) = delete;
    TFileOps &operator=(const TFileOps &) = delete;

    // While one of these lives, every folder the operations work in is opened once, following
    // no symbolic link on its way, and kept open: each later operation there acts relative to
    // that descriptor (renameat2, linkat, openat), so that a link another program swaps in for
    // the folder meanwhile is never followed, and a deep folder costs no walk of its whole path
    // per file. A run and an undo keep their folders so; they are let go when the last of these
    // ends, so that no folder of a card stays busy afterwards. Without one, a rename, an
    // identification or a removal acts on the path text, as one call needs no more; a copy and
    // the folder operations keep their folders for their own length.
    //
    // A plan only looks (it lists folders and identifies files) and does so on the paths as
    // the user gave them, which may pass a link on the way; it keeps its folders opened
    // following links, as a path text would be followed (Follow). The run works on those paths
    // resolved and refuses links. Folders are held in one way at a time: an operation's
    // keeper that refuses links, begun while folders opened following them are held, lets
    // those go first.
    enum class TFolderLinks : std::uint8_t { Refuse, Follow };
    class TKeepFolders {
    public:
        explicit TKeepFolders(TFileOps &ops, TFolderLinks links = TFolderLinks::Refuse) : Ops(ops)
        {
            Ops.StartKeeping(links);
        }
        ~TKeepFolders()
        {
            if (--Ops.KeepDepth == 0)
                Ops.ForgetFolders();
        }
        TKeepFolders(const TKeepFolders &) = delete;
        TKeepFolders &operator=(const TKeepFolders &) = delete;

    private:
        TFileOps &Ops;
    };

    // The identity of the file a path names (the link itself for a symbolic link): 0 or errno.
    // With modified, also the modification time of the file the path leads to (a link's
    // target), which costs a second call only for a link.
    int Identify(const std::string &path, TFileIdentity &identity, std::time_t *modified = nullptr);
    // What the path names (lstat: a link itself, not its target): 0 or errno.
    int Examine(const std::string &path, struct stat &st);
    // Calls each with the name and the dirent type (DT_UNKNOWN where the file system does not
    // tell) of every entry of the folder, "." and ".." included: 0, or the errno of opening
    // it.
    int ListFolder(const std::string &folder, const std::function<void(const char *name, unsigned char type)> &each);
    // Opens the file at path for reading, never through a symbolic link (ELOOP), and gives the
    // identity and modification time of the file opened, as Identify gives them for the path:
    // the descriptor, or -1 with errno set. Reading through it reads the very file identified.
    int OpenIdentified(const std::string &path, TFileIdentity &identity, std::time_t &modified);

    // A hash of the first 64 KiB of the open file (read with pread, so the offset stays), to
    // tell a file again by its content where its device and inode numbers changed (media
    // ejected and re-attached); 0 when it cannot be read.
    static std::uint64_t HeadHash(int fd);
    // Whether the path holds the file expected: 0 with found the file there, Changed for
    // another file, errno for nothing. A file whose device or inode changed is still the one
    // expected when its size, modification time and head hash all match (head not 0); then
    // reattached is set.
    int Recognise(const std::string &path, const TFileIdentity &expected, std::uint64_t head, TFileIdentity &found,
                  bool &reattached);

    // Gives the file a new name. Fails with EEXIST when anything already bears the new name,
    // and with Changed, moving nothing, when expected is given and from no longer holds that
    // file (same device, inode, size and modification time).
    TFileOpResult RenameNoReplace(const std::string &from, const std::string &to,
                                  const TFileIdentity *expected = nullptr);

    // Whether a successful rename reads back the identity of the renamed file (on by
    // default). It costs one more system call per file and serves only a journal for undo;
    // a caller that keeps none can switch it off, and then gets an unknown identity.
    void SetReadBackRenamed(bool value) { ReadBackRenamed = value; }
    bool ReadsBackRenamed() const { return ReadBackRenamed; }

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
    // A name as the primitives act on it: the name in the open folder Dir (relative to the
    // working folder with AT_FDCWD, where Name is the whole path), and the whole path, which
    // the tests' faults are keyed on.
    struct TAt {
        int Dir;
        const char *Name;
        const std::string &Path;
    };

    // renameat2 with RENAME_NOREPLACE; returns 0 or -1 with errno set, as do the others.
    virtual int SysRenameNoReplace(const TAt &from, const TAt &to);
    // An unnamed file in the open folder (O_TMPFILE); returns the descriptor or -1 with errno.
    virtual int SysOpenAnonymous(int folder);
    // Gives an O_TMPFILE file a name, failing with EEXIST if the name is taken.
    virtual int SysLinkAnonymous(int fd, const TAt &to);
    // copy_file_range between the current offsets; returns bytes copied, 0 or -1 with errno.
    virtual ssize_t SysCopyRange(int in, int out, std::size_t length);
    // write; returns bytes written or -1 with errno.
    virtual ssize_t SysWrite(int fd, const void *data, std::size_t length);
    virtual int SysLink(const TAt &from, const TAt &to);
    virtual int SysUnlink(const TAt &at);
    // Plain rename, which replaces: used only onto a placeholder this object created and has
    // just checked.
    virtual int SysRename(const TAt &from, const TAt &to);
    // lstat: a link is looked at, not followed.
    virtual int SysLstat(const TAt &at, struct stat &st);
    virtual int SysFstat(int fd, struct stat &st);
    // Opens for reading without following a last-component link and without blocking on a
    // named pipe; the descriptor or -1 with errno.
    virtual int SysOpenToRead(const TAt &at);
    // A new empty file, created exclusively (O_CREAT | O_EXCL), write-only; the descriptor
    // or -1 with errno.
    virtual int SysOpenExclusive(const TAt &at);
    // Opens a folder to work in, O_DIRECTORY (ENOTDIR for anything else), following no
    // symbolic link on the way (ELOOP) unless the folders are kept following them; the
    // descriptor or -1 with errno.
    virtual int SysOpenFolder(const TAt &at);
    virtual int SysFchmod(int fd, mode_t mode);
    virtual int SysFutimens(int fd, const struct timespec times[2]);
    virtual int SysTruncate(int fd, off_t length);
    // utimensat, not following a link.
    virtual int SysSetTimes(const TAt &at, const struct timespec times[2]);
    virtual int SysMkdir(const TAt &at);
    virtual int SysRmdir(const TAt &at);

private:
    // A path as the primitives take it: its open folder and its name there, or, outside a
    // TKeepFolders, the working folder and the whole path.
    // Name points into a text that outlives the place (the path's own last part): locating
    // a path costs no copy of it.
    struct TPlace {
        int Dir;
        const char *Name;
        const std::string *Path;
        TAt At() const { return {Dir, Name, *Path}; }
    };
    // 0, or the errno of opening the path's folder.
    int Locate(const std::string &path, TPlace &place);
    // Locates the path, at the start of an operation, and looks at what it names (lstat):
    // 0 or errno.
    int LookAt(const std::string &path, TPlace &place, struct stat &st);
    // The descriptor of the folder (a FolderKey text), opened once while folders are kept,
    // level by level from the nearest folder held; -1 with errno.
    int FolderFd(const std::string &key);
    void StartKeeping(TFolderLinks links);
    void ForgetFolders();
    // Keeps the number of folders held open bounded (a run through thousands of date folders
    // must not run out of descriptors), letting go of those used longest ago: at the start of
    // an operation, never in the middle of one, whose descriptors stay valid to its end.
    void MakeRoom();

    bool ReadBackRenamed = true;
    int KeepDepth = 0;
    TFolderLinks Links = TFolderLinks::Refuse; // how the folders held were opened
    struct THeldFolder {
        int Fd;
        std::uint64_t Used; // the Clock when it was last asked for
    };
    // folder key -> descriptor, while kept; looked up by a part of a path, as FolderFd walks up
    using TFolders = std::unordered_map<std::string, THeldFolder, TTextHash, std::equal_to<>>;
    TFolders Folders;
    // The folder FolderFd gave last, until it leaves Folders: a run's operations come folder
    // by folder, and a comparison of the key costs less than its hash.
    TFolders::value_type *LastFolder = nullptr;
    std::uint64_t Clock = 0;
    std::string FolderLookup; // Locate builds the key it looks up here
    // Target folders where renameat2 refused the flag (then LinkUnlink) or where link() was
    // refused too (Placeholder). Folders absent use RENAME_NOREPLACE.
    std::map<std::string, TNoReplaceWay> Ways;

    // How closely what a path holds must match a known file: in full (the file as the caller
    // saw it), by device and inode only (the same file, whatever was written to it), or the
    // same file still empty (a placeholder nobody has written to). Always a regular file.
    enum class TMatch : std::uint8_t { Identity, File, EmptyFile };
    static bool Matches(const struct stat &st, const TFileIdentity &expected, TMatch match);
    // 0 when the place holds the file, Changed when it holds another, errno when nothing.
    int Check(const TPlace &place, const TFileIdentity &expected, TMatch match);
    int RemoveMatching(const TPlace &place, const TFileIdentity &expected, TMatch match);

    int Claim(const TPlace &from, const TPlace &to, TNoReplaceWay &way);
    int UnlinkOldName(const TPlace &from, const TPlace &to);
    int RenameOntoPlaceholder(const TPlace &from, const TPlace &to);
    int OpenTemporaryName(const TPlace &to, std::string &name, std::string &path);
    // Gives the file at the place its modification time back where the file system changed it
    // under the operation (FAT through FUSE stamps a renamed or copied file with the time of
    // the rename), and reads the file back: what it holds now, whether that worked or not.
    // source is the file as it stood before the operation; both its times are given back.
    void KeepTime(const TPlace &place, const struct stat &source, struct stat &st);
    int CopyData(int in, int out);
    // Copies length bytes (fewer where the file ends first) from the current offsets.
    int CopyRange(int in, int out, std::uint64_t length);
    int CopyByReadWrite(int in, int out, std::uint64_t length);
};
