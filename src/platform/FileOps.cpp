// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileOps.h"

#include "base/HeadHash.h"
#include "base/LastByte.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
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
    void Close()
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }

private:
    int Fd;
};

// File systems that do not know a flag or an operation answer with one of these.
bool IsUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// FUSE file systems without hard links (exfat-fuse, fusefat) answer link() with EPERM.
bool IsLinkUnsupported(int error)
{
    return error == EPERM || IsUnsupported(error);
}

// Permission bits or times a file system cannot hold (FAT through fusefat refuses them):
// the copy's data is what matters, so these do not fail it.
bool IsUnkeepable(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

const std::string_view TempPrefix = ".quillmark-copy-";
const std::string_view TempLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::size_t TempRandomLength = 6;

bool IsTempName(std::string_view name)
{
    return name.size() == TempPrefix.size() + TempRandomLength && name.substr(0, TempPrefix.size()) == TempPrefix
           && name.find_first_not_of(TempLetters, TempPrefix.size()) == std::string_view::npos;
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

// The key a folder is remembered under: its text without trailing slashes, so "a/b/" and the
// parent of "a/b/x.jpg" meet.
std::string FolderKey(const std::string &folder)
{
    const std::size_t end = folder.find_last_not_of('/');
    if (end == std::string::npos)
        return folder.empty() ? "." : "/";
    return folder.substr(0, end + 1);
}

TFileIdentity IdentityOf(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

TFileOpResult Success(const TFileIdentity &identity, TNoReplaceWay way)
{
    TFileOpResult result;
    result.Identity = identity;
    result.Way = way;
    return result;
}

TFileOpResult Failure(int error)
{
    TFileOpResult result;
    result.Error = error;
    return result;
}

// Folders held open at most while folders are kept; a soft limit of 1,024 descriptors is
// common, and a run keeps some for itself and a second thread.
constexpr std::size_t kMaxFolders = 256;

// Opens a folder following no symbolic link anywhere on the way (openat2's
// RESOLVE_NO_SYMLINKS), so that a link swapped in for any folder of the path fails with ELOOP;
// the paths a run and an undo use are resolved by the file system beforehand and hold none.
// A kernel without openat2 gets O_NOFOLLOW, which guards the last part. A folder one may
// enter and write to but not list is opened as a path only, which serves the *at calls.
// Following links, it is opened as the path would be.
int OpenFolder(int dir, const char *name, bool followLinks)
{
    for (const int access : {O_RDONLY, O_PATH}) {
        int fd = -1;
        if (followLinks) {
            fd = ::openat(dir, name, access | O_DIRECTORY | O_CLOEXEC);
        } else {
            const int flags = access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            struct open_how how {};
            how.flags = static_cast<std::uint64_t>(flags);
            how.resolve = RESOLVE_NO_SYMLINKS;
            fd = static_cast<int>(::syscall(SYS_openat2, dir, name, &how, sizeof how));
            if (fd < 0 && errno == ENOSYS)
                fd = ::openat(dir, name, flags);
        }
        if (fd >= 0 || errno != EACCES)
            return fd;
    }
    return -1;
}

} // namespace

std::string TFileOpResult::ErrorText() const
{
    if (Error == Changed)
        return "the file at this path is no longer the one expected";
    char buffer[256];
    return strerror_r(Error, buffer, sizeof buffer);
}

std::unique_ptr<TFileOps> TFileOps::ForAnotherThread() const
{
    auto other = std::make_unique<TFileOps>();
    other->ReadBackRenamed = ReadBackRenamed;
    return other;
}

TFileOps::~TFileOps()
{
    ForgetFolders();
}

int TFileOps::SysRenameNoReplace(const TAt &from, const TAt &to)
{
    return ::renameat2(from.Dir, from.Name, to.Dir, to.Name, RENAME_NOREPLACE);
}

int TFileOps::SysOpenAnonymous(int folder)
{
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on older kernels, so the /proc link is the fallback
// an ordinary user takes.
int TFileOps::SysLinkAnonymous(int fd, const TAt &to)
{
    if (::linkat(fd, "", to.Dir, to.Name, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return -1;
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, procPath, to.Dir, to.Name, AT_SYMLINK_FOLLOW);
}

ssize_t TFileOps::SysCopyRange(int in, int out, std::size_t length)
{
    return ::copy_file_range(in, nullptr, out, nullptr, length, 0);
}

ssize_t TFileOps::SysWrite(int fd, const void *data, std::size_t length)
{
    return ::write(fd, data, length);
}

int TFileOps::SysLink(const TAt &from, const TAt &to)
{
    return ::linkat(from.Dir, from.Name, to.Dir, to.Name, 0);
}

int TFileOps::SysUnlink(const TAt &at)
{
    return ::unlinkat(at.Dir, at.Name, 0);
}

int TFileOps::SysRename(const TAt &from, const TAt &to)
{
    return ::renameat(from.Dir, from.Name, to.Dir, to.Name);
}

int TFileOps::SysLstat(const TAt &at, struct stat &st)
{
    return ::fstatat(at.Dir, at.Name, &st, AT_SYMLINK_NOFOLLOW);
}

int TFileOps::SysFstat(int fd, struct stat &st)
{
    return ::fstat(fd, &st);
}

int TFileOps::SysOpenToRead(const TAt &at)
{
    return ::openat(at.Dir, at.Name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
}

int TFileOps::SysOpenExclusive(const TAt &at)
{
    return ::openat(at.Dir, at.Name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int TFileOps::SysOpenFolder(const TAt &at)
{
    return OpenFolder(at.Dir, at.Name, Links == TFolderLinks::Follow);
}

int TFileOps::SysFchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int TFileOps::SysFutimens(int fd, const struct timespec times[2])
{
    return ::futimens(fd, times);
}

int TFileOps::SysTruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

int TFileOps::SysSetTimes(const TAt &at, const struct timespec times[2])
{
    return ::utimensat(at.Dir, at.Name, times, AT_SYMLINK_NOFOLLOW);
}

int TFileOps::SysMkdir(const TAt &at)
{
    return ::mkdirat(at.Dir, at.Name, 0777);
}

int TFileOps::SysRmdir(const TAt &at)
{
    return ::unlinkat(at.Dir, at.Name, AT_REMOVEDIR);
}

void TFileOps::StartKeeping(TFolderLinks links)
{
    if (KeepDepth++ == 0) {
        Links = links;
    } else if (links == TFolderLinks::Refuse && Links == TFolderLinks::Follow) {
        // A folder opened through a link must not serve an operation.
        ForgetFolders();
        Links = TFolderLinks::Refuse;
    }
}

void TFileOps::ForgetFolders()
{
    for (const auto &[key, folder] : Folders)
        ::close(folder.Fd);
    Folders.clear();
    LastFolder = nullptr;
}

void TFileOps::MakeRoom()
{
    if (Folders.size() < kMaxFolders)
        return;
    // The half used longest ago goes: the next operations mostly work where the last ones
    // did, or one level up.
    std::vector<std::uint64_t> used;
    used.reserve(Folders.size());
    for (const auto &[key, folder] : Folders)
        used.push_back(folder.Used);
    const auto middle = used.begin() + static_cast<std::ptrdiff_t>(used.size() / 2);
    std::nth_element(used.begin(), middle, used.end());
    LastFolder = nullptr;
    for (auto folder = Folders.begin(); folder != Folders.end();) {
        if (folder->second.Used < *middle) {
            ::close(folder->second.Fd);
            folder = Folders.erase(folder);
        } else {
            ++folder;
        }
    }
}

int TFileOps::FolderFd(const std::string &key)
{
    if (LastFolder && LastFolder->first == key) {
        LastFolder->second.Used = ++Clock;
        return LastFolder->second.Fd;
    }
    if (const auto known = Folders.find(key); known != Folders.end()) {
        known->second.Used = ++Clock;
        LastFolder = &*known;
        return known->second.Fd;
    }
    // Up to the nearest folder held (or the path's first part), then down, each level opened
    // relative to the one above: no folder costs a walk of its whole path (nor fails beyond
    // PATH_MAX), and the levels kept make the folders above known when a deep tree's deepest
    // photo comes first. Of a long walk only the levels nearest the folder are kept, so that
    // the descriptors held stay bounded.
    std::vector<std::size_t> ends{key.size()};
    int dir = AT_FDCWD;
    for (;;) {
        const std::size_t slash = key.rfind('/', ends.back() - 1);
        if (slash == std::string::npos || slash == 0)
            break;
        if (const auto held = Folders.find(std::string_view(key).substr(0, slash)); held != Folders.end()) {
            held->second.Used = ++Clock;
            dir = held->second.Fd;
            break;
        }
        ends.push_back(slash);
    }
    bool closeDir = false;
    int fd = dir;
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        std::string level = key.substr(0, *end);
        // The first part of the path by its text, every other by its name in the level above.
        const std::string name = dir == AT_FDCWD ? level : level.substr(level.rfind('/') + 1);
        if (name.empty())
            continue; // "a//b": the same folder again
        fd = SysOpenFolder({dir, name.c_str(), key});
        const int error = errno;
        if (closeDir)
            ::close(dir);
        if (fd < 0) {
            errno = error;
            return -1;
        }
        const bool keep = static_cast<std::size_t>(ends.rend() - end) <= kMaxFolders / 2;
        if (keep)
            Folders.emplace(std::move(level), THeldFolder{fd, ++Clock});
        closeDir = !keep;
        dir = fd;
    }
    return fd;
}

int TFileOps::Locate(const std::string &path, TPlace &place)
{
    place.Path = &path;
    if (KeepDepth == 0) {
        place.Dir = AT_FDCWD;
        place.Name = path.c_str();
        return 0;
    }
    const std::size_t slash = LastByte(path, '/');
    // FolderKey(ParentFolder(path)), built in a text kept for the next path.
    const std::size_t end = slash == std::string::npos ? std::string::npos : path.find_last_not_of('/', slash);
    if (slash == std::string::npos)
        FolderLookup.assign(".");
    else if (end == std::string::npos)
        FolderLookup.assign("/");
    else
        FolderLookup.assign(path, 0, end + 1);
    place.Dir = FolderFd(FolderLookup);
    if (place.Dir < 0)
        return errno;
    place.Name = slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
    return 0;
}

int TFileOps::LookAt(const std::string &path, TPlace &place, struct stat &st)
{
    MakeRoom();
    if (const int error = Locate(path, place))
        return error;
    return SysLstat(place.At(), st) == 0 ? 0 : errno;
}

int TFileOps::Examine(const std::string &path, struct stat &st)
{
    TPlace place;
    return LookAt(path, place, st);
}

int TFileOps::ListFolder(const std::string &folder,
                         const std::function<void(const char *name, unsigned char type)> &each)
{
    MakeRoom();
    // Read through a descriptor of its own: a held one serves the operations, and reading
    // would move its offset.
    int fd = -1;
    if (KeepDepth == 0) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else if (const int held = FolderFd(FolderKey(folder)); held >= 0) {
        fd = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0)
        return errno;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    while (const dirent *entry = ::readdir(dir))
        each(entry->d_name, entry->d_type);
    ::closedir(dir);
    return 0;
}

int TFileOps::Identify(const std::string &path, TFileIdentity &identity, std::time_t *modified)
{
    TPlace place;
    struct stat st {};
    if (const int error = LookAt(path, place, st))
        return error;
    identity = IdentityOf(st);
    if (modified) {
        if (S_ISLNK(st.st_mode) && ::fstatat(place.Dir, place.Name, &st, 0) != 0)
            return errno;
        *modified = st.st_mtim.tv_sec;
    }
    return 0;
}

int TFileOps::OpenIdentified(const std::string &path, TFileIdentity &identity, std::time_t &modified)
{
    const int fd = SysOpenToRead({AT_FDCWD, path.c_str(), path});
    if (fd < 0)
        return -1;
    struct stat st {};
    if (SysFstat(fd, st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    identity = IdentityOf(st);
    modified = st.st_mtim.tv_sec;
    return fd;
}

std::uint64_t TFileOps::HeadHash(int fd)
{
    // One buffer per thread, left as it is between calls: a hash per file costs no memory
    // handed out and none cleared.
    thread_local const std::unique_ptr<std::uint8_t[]> head(new std::uint8_t[kHeadHashLength]);
    std::size_t got = 0;
    while (got < kHeadHashLength) {
        const ssize_t n = ::pread(fd, head.get() + got, kHeadHashLength - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 0;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return HeadHashOf(head.get(), got);
}

int TFileOps::Recognise(const std::string &path, const TFileIdentity &expected, std::uint64_t head,
                        TFileIdentity &found, bool &reattached)
{
    reattached = false;
    TPlace place;
    struct stat st {};
    if (const int error = LookAt(path, place, st))
        return error;
    found = IdentityOf(st);
    if (Matches(st, expected, TMatch::Identity))
        return 0;
    if (!S_ISREG(st.st_mode) || head == 0 || found.SameFile(expected) || found.Size != expected.Size
        || found.MTimeNs != expected.MTimeNs)
        return TFileOpResult::Changed;
    TFd fd(SysOpenToRead(place.At()));
    struct stat opened {};
    if (fd.Get() < 0 || SysFstat(fd.Get(), opened) != 0 || !(IdentityOf(opened) == found) || HeadHash(fd.Get()) != head)
        return TFileOpResult::Changed;
    reattached = true;
    return 0;
}

bool TFileOps::Matches(const struct stat &st, const TFileIdentity &expected, TMatch match)
{
    const TFileIdentity found = IdentityOf(st);
    if (!S_ISREG(st.st_mode) || !found.SameFile(expected))
        return false;
    switch (match) {
    case TMatch::Identity:
        return found == expected;
    case TMatch::EmptyFile:
        return found.Size == 0;
    case TMatch::File:
        break;
    }
    return true;
}

int TFileOps::Check(const TPlace &place, const TFileIdentity &expected, TMatch match)
{
    struct stat st {};
    if (SysLstat(place.At(), st) != 0)
        return errno;
    return Matches(st, expected, match) ? 0 : TFileOpResult::Changed;
}

int TFileOps::RemoveMatching(const TPlace &place, const TFileIdentity &expected, TMatch match)
{
    if (const int error = Check(place, expected, match))
        return error;
    return SysUnlink(place.At()) == 0 ? 0 : errno;
}

int TFileOps::RemoveIfSame(const std::string &path, const TFileIdentity &expected)
{
    MakeRoom();
    TPlace place;
    if (const int error = Locate(path, place))
        return error;
    return RemoveMatching(place, expected, TMatch::Identity);
}

int TFileOps::MakeFolder(const std::string &path, bool &made, TFileIdentity &identity)
{
    MakeRoom();
    const TKeepFolders keep(*this);
    const std::string key = FolderKey(path);
    TPlace place;
    if (const int error = Locate(key, place))
        return error;
    made = SysMkdir(place.At()) == 0;
    if (!made && errno != EEXIST)
        return errno;
    // Opened following no link: a link to a folder elsewhere would send the photos out of
    // the tree. Kept open, the folder the photos go into is the one checked here.
    const int fd = FolderFd(key);
    if (fd < 0)
        return errno == ELOOP ? ENOTDIR : errno;
    struct stat st {};
    if (SysFstat(fd, st) != 0)
        return errno;
    identity = IdentityOf(st);
    return 0;
}

int TFileOps::RemoveFolderIfSame(const std::string &path, const TFileIdentity &expected)
{
    const TKeepFolders keep(*this);
    const std::string key = FolderKey(path);
    TPlace place;
    struct stat st {};
    if (const int error = LookAt(key, place, st))
        return error;
    if (!S_ISDIR(st.st_mode) || !IdentityOf(st).SameFile(expected))
        return TFileOpResult::Changed;
    if (const auto held = Folders.find(key); held != Folders.end()) {
        ::close(held->second.Fd);
        Folders.erase(held);
        LastFolder = nullptr;
    }
    if (SysRmdir(place.At()) == 0)
        return 0;
    // Linux says ENOTEMPTY, some file systems EEXIST: both mean something lies in it.
    return errno == EEXIST ? ENOTEMPTY : errno;
}

bool TFileOps::NeededPlaceholder(const std::string &folder) const
{
    const auto known = Ways.find(FolderKey(folder));
    return known != Ways.end() && known->second == TNoReplaceWay::Placeholder;
}

// Tries the ways in order, starting from the one this folder is known to need; a way the file
// system refuses as unsupported is remembered for the folder and the next one tried. Other
// failures (EEXIST above all) say nothing about the file system and are returned.
int TFileOps::Claim(const TPlace &from, const TPlace &to, TNoReplaceWay &way)
{
    // Most runs never meet a file system that refuses the flag: no folder text to make then.
    std::string folder = Ways.empty() ? std::string() : FolderKey(ParentFolder(*to.Path));
    const auto known = Ways.empty() ? Ways.end() : Ways.find(folder);
    way = known == Ways.end() ? TNoReplaceWay::RenameNoReplace : known->second;
    if (way == TNoReplaceWay::RenameNoReplace) {
        if (SysRenameNoReplace(from.At(), to.At()) == 0)
            return 0;
        if (!IsUnsupported(errno))
            return errno;
        if (folder.empty())
            folder = FolderKey(ParentFolder(*to.Path));
        way = Ways[folder] = TNoReplaceWay::LinkUnlink;
    }
    if (way == TNoReplaceWay::LinkUnlink) {
        if (SysLink(from.At(), to.At()) == 0)
            return UnlinkOldName(from, to);
        if (!IsLinkUnsupported(errno))
            return errno;
        way = Ways[folder] = TNoReplaceWay::Placeholder;
    }
    return RenameOntoPlaceholder(from, to);
}

// The file has both names now; the old one goes only while it still names the file just
// linked, as another program may have put a different file there in between.
int TFileOps::UnlinkOldName(const TPlace &from, const TPlace &to)
{
    struct stat st {};
    if (SysLstat(to.At(), st) != 0)
        return errno;
    const TFileIdentity linked = IdentityOf(st);
    const int error = RemoveMatching(from, linked, TMatch::File);
    // Gone or another file: the photo's only name is the new one, which is a move.
    if (error == 0 || error == ENOENT || error == TFileOpResult::Changed)
        return 0;
    // The old name stays, so the new one goes: the file keeps exactly the one name it had.
    RemoveMatching(to, linked, TMatch::File);
    return error;
}

void TFileOps::KeepTime(const TPlace &place, const struct stat &source, struct stat &st)
{
    if (SysLstat(place.At(), st) != 0)
        st = {};
    const struct timespec &modified = source.st_mtim;
    if (!S_ISREG(st.st_mode) || (st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec))
        return;
    // Both times, never UTIME_OMIT for the access time: fusefat answers a call that sets the
    // modification time alone with success and changes nothing.
    const struct timespec times[2] = {source.st_atim, modified};
    if (SysSetTimes(place.At(), times) == 0 && SysLstat(place.At(), st) != 0)
        st = {};
}

// The placeholder stays open while it is checked: while it is, its inode cannot be reused by
// another file, and FUSE keeps the inode number it gave it. It is closed before the photo
// replaces it, as libfuse hides a replaced file that is still open under a .fuse_hidden name
// on the card until the descriptor's release reaches it. The file systems that need a
// placeholder (FAT through FUSE) may stamp the renamed file with the time of the rename: its
// own time is given back after.
int TFileOps::RenameOntoPlaceholder(const TPlace &from, const TPlace &to)
{
    struct stat source {};
    if (SysLstat(from.At(), source) != 0)
        return errno;
    TFd placeholder(SysOpenExclusive(to.At()));
    if (placeholder.Get() < 0)
        return errno;
    struct stat st {};
    // Unknown, the placeholder cannot be told from another file: it stays, empty.
    if (SysFstat(placeholder.Get(), st) != 0)
        return errno;
    const TFileIdentity mine = IdentityOf(st);
    // Written to or replaced: the name belongs to someone else now, and what it holds stays.
    if (const int error = Check(to, mine, TMatch::EmptyFile))
        return error == TFileOpResult::Changed ? EEXIST : error;
    placeholder.Close();
    if (SysRename(from.At(), to.At()) == 0) {
        KeepTime(to, source, st);
        return 0;
    }
    const int error = errno;
    RemoveMatching(to, mine, TMatch::EmptyFile);
    return error;
}

TFileOpResult TFileOps::RenameNoReplace(const std::string &from, const std::string &to, const TFileIdentity *expected)
{
    MakeRoom();
    TPlace source, target;
    if (const int error = Locate(from, source))
        return Failure(error);
    if (const int error = Locate(to, target))
        return Failure(error);
    // Nothing at from gives its errno (ENOENT), as it would without an expected file.
    if (expected)
        if (const int error = Check(source, *expected, TMatch::Identity))
            return Failure(error);
    TNoReplaceWay way{};
    if (const int error = Claim(source, target, way))
        return Failure(error);
    // A rename keeps the file's device, inode, size and time: the file checked is the file
    // moved, with no call to read it back. Where a placeholder claimed the name, the file
    // system may have changed its time: what is there is read back.
    if (expected && way != TNoReplaceWay::Placeholder)
        return Success(*expected, way);
    // The file has its new name now, whatever lstat says: report the move, with an unknown
    // identity if it cannot be read.
    struct stat st {};
    if (!ReadBackRenamed || SysLstat(target.At(), st) != 0)
        return Success({}, way);
    return Success(IdentityOf(st), way);
}

int TFileOps::CopyByReadWrite(int in, int out, std::uint64_t length)
{
    std::vector<char> buffer(1 << 20);
    while (length > 0) {
        const ssize_t got =
            ::read(in, buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size())));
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
        length -= static_cast<std::uint64_t>(got);
    }
    return 0;
}

int TFileOps::CopyRange(int in, int out, std::uint64_t length)
{
    // copy_file_range lets the kernel (or the file system, by reflink) move the data; it
    // refuses across file systems on older kernels (EXDEV) and on some file systems at all.
    // Whatever it leaves the plain loop finishes: both offsets have advanced together.
    std::uint64_t copied = 0;
    while (copied < length) {
        const std::uint64_t left = length - copied;
        const ssize_t n = SysCopyRange(in, out, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 26)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || IsUnsupported(errno))
                break;
            return errno;
        }
        if (n == 0)
            return 0; // the file ended early: it shrank meanwhile
        copied += static_cast<std::uint64_t>(n);
    }
    return copied < length ? CopyByReadWrite(in, out, length - copied) : 0;
}

int TFileOps::CopyData(int in, int out)
{
    // Only the data is copied, extent by extent at its own offset, so that the holes of a
    // sparse file (a disk image, a partly written video) stay holes instead of turning into
    // written zeros; the length is set at the end. A file system that cannot tell its holes
    // says the whole file is data.
    off_t at = 0;
    for (;;) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // only a hole is left, up to the end
        if (data < 0 && !IsUnsupported(errno))
            return errno;
        if (data < 0)
            data = at;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            hole = std::numeric_limits<off_t>::max();
        if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0)
            return errno;
        if (const int error = CopyRange(in, out, static_cast<std::uint64_t>(hole - data)))
            return error;
        const off_t reached = ::lseek(in, 0, SEEK_CUR);
        if (reached < 0)
            return errno;
        if (reached < hole)
            break; // the end of the file
        at = hole;
    }
    // Whatever the file holds now, its copy is as long. Only a copy of another length is cut
    // or stretched: fusefat, where the copy always reaches the end, cannot truncate at all.
    struct stat st {
    }, copy{};
    if (SysFstat(in, st) != 0 || SysFstat(out, copy) != 0)
        return errno;
    if (copy.st_size == st.st_size)
        return 0;
    return SysTruncate(out, st.st_size) == 0 ? 0 : errno;
}

// A hidden name in the folder, created exclusively; a name taken by chance is drawn again.
// The file is locked while this process holds it, so that a later run tells a temporary
// another copy is still writing from one a killed copy left (RemoveLeftoverCopies).
int TFileOps::OpenTemporaryName(const TPlace &to, std::string &name, std::string &path)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, TempLetters.size() - 1);
    const std::string folder = ParentFolder(*to.Path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(TempPrefix);
        for (std::size_t i = 0; i < TempRandomLength; ++i)
            name += TempLetters[letter(random)];
        path = folder + "/" + name;
        const int fd = SysOpenExclusive({to.Dir, to.Dir == AT_FDCWD ? path.c_str() : name.c_str(), path});
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return fd;
    }
    return -1;
}

TFileOpResult TFileOps::CopyNoReplace(const std::string &from, const std::string &to, const TFileIdentity *expected)
{
    MakeRoom();
    const TKeepFolders keep(*this);
    TPlace source, target;
    if (const int error = Locate(from, source))
        return Failure(error);
    if (const int error = Locate(to, target))
        return Failure(error);
    // Non-blocking, as opening a FIFO put under the name would wait for a writer forever;
    // nothing is read before the descriptor is known to be the regular file expected.
    TFd in(SysOpenToRead(source.At()));
    if (in.Get() < 0)
        return Failure(errno);
    struct stat sourceStat {};
    if (SysFstat(in.Get(), sourceStat) != 0)
        return Failure(errno);
    if (expected && !Matches(sourceStat, *expected, TMatch::Identity))
        return Failure(TFileOpResult::Changed);
    if (!S_ISREG(sourceStat.st_mode))
        return Failure(S_ISDIR(sourceStat.st_mode) ? EISDIR : EINVAL);
    // Regular files ignore the flag on local file systems, but a network or FUSE one may
    // pass it on and answer a read with EAGAIN.
    const int flags = ::fcntl(in.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(in.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Failure(errno);

    // Fail early on a taken or unusable name rather than after copying the whole file; the
    // exclusive claim at the end still decides.
    struct stat existing {};
    if (SysLstat(target.At(), existing) == 0)
        return Failure(EEXIST);
    if (errno != ENOENT)
        return Failure(errno);

    // An anonymous temporary file vanishes by itself if the process dies; where the file
    // system has no O_TMPFILE, a hidden name in the same folder, which RemoveLeftoverCopies
    // clears after a killed run.
    std::string tempName, tempPath;
    int outFd = SysOpenAnonymous(target.Dir);
    if (outFd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failure(errno);
        outFd = OpenTemporaryName(target, tempName, tempPath);
        if (outFd < 0)
            return Failure(errno);
    }
    TFd out(outFd);
    TPlace temp{target.Dir, tempName.c_str(), &tempPath};
    struct stat copy {};
    const bool known = SysFstat(out.Get(), copy) == 0;
    const TFileIdentity temporary = known ? IdentityOf(copy) : TFileIdentity{};

    // A named temporary file goes only while it is still ours.
    auto fail = [&](int error) {
        if (!tempName.empty())
            RemoveMatching(temp, temporary, TMatch::File);
        return Failure(error);
    };
    if (!known)
        return fail(errno);

    if (const int error = CopyData(in.Get(), out.Get()))
        return fail(error);
    if (SysFchmod(out.Get(), sourceStat.st_mode & 0777) != 0 && !IsUnkeepable(errno))
        return fail(errno);
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    if (SysFutimens(out.Get(), times) != 0 && !IsUnkeepable(errno))
        return fail(errno);
    if (::fsync(out.Get()) != 0)
        return fail(errno);
    if (SysFstat(out.Get(), copy) != 0)
        return fail(errno);

    TFileOpResult result = Success(IdentityOf(copy), TNoReplaceWay::LinkUnlink);
    if (tempName.empty()) {
        if (SysLinkAnonymous(out.Get(), target.At()) != 0)
            return fail(errno);
    } else {
        int error = Check(temp, result.Identity, TMatch::Identity);
        if (error == 0)
            error = Claim(temp, target, result.Way);
        if (error != 0)
            return fail(error);
    }
    // A file system that would not keep the time on the open file, or that stamped it when
    // the name was given, gets it again by name.
    struct stat placed {};
    KeepTime(target, sourceStat, placed);
    if (S_ISREG(placed.st_mode) && IdentityOf(placed).SameFile(result.Identity))
        result.Identity = IdentityOf(placed);
    // Makes the new directory entry durable. Best effort: the file is already in place, and
    // a folder that cannot be flushed does not make the copy any less complete.
    ::fsync(target.Dir);
    return result;
}

int TFileOps::RemoveLeftoverCopies(const std::string &folder)
{
    const TKeepFolders keep(*this);
    std::vector<std::string> names;
    const auto takeTemporary = [&names](const char *name, unsigned char) {
        if (IsTempName(name))
            names.emplace_back(name);
    };
    if (ListFolder(folder, takeTemporary) != 0)
        return 0;
    // Held since the listing, which was the last to ask for it.
    const int folderFd = FolderFd(FolderKey(folder));
    if (folderFd < 0)
        return 0;

    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    for (const std::string &name : names) {
        const std::string path = prefix + name;
        const TPlace place{folderFd, name.c_str(), &path};
        // A copy under way holds a lock on its temporary: that one is not left over. The
        // lock is taken on the very file that goes, and kept while it goes.
        TFd held(SysOpenToRead(place.At()));
        struct stat opened {
        }, named{};
        if (held.Get() < 0 || ::flock(held.Get(), LOCK_EX | LOCK_NB) != 0 || SysFstat(held.Get(), opened) != 0
            || !S_ISREG(opened.st_mode) || SysLstat(place.At(), named) != 0
            || !IdentityOf(named).SameFile(IdentityOf(opened)))
            continue;
        if (SysUnlink(place.At()) == 0)
            ++removed;
    }
    return removed;
}
