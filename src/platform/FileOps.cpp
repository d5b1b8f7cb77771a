// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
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

// Makes a new directory entry durable. Best effort: the file is already in place, and a
// folder that cannot be flushed does not make the copy any less complete.
void SyncFolder(const std::string &folder)
{
    TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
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

int TFileOps::SysRenameNoReplace(const char *from, const char *to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int TFileOps::SysOpenAnonymous(const char *folder)
{
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH on older kernels, so the /proc link is the fallback
// an ordinary user takes.
int TFileOps::SysLinkAnonymous(int fd, const char *to)
{
    if (::linkat(fd, "", AT_FDCWD, to, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return -1;
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, procPath, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

ssize_t TFileOps::SysCopyRange(int in, int out, std::size_t length)
{
    return ::copy_file_range(in, nullptr, out, nullptr, length, 0);
}

ssize_t TFileOps::SysWrite(int fd, const void *data, std::size_t length)
{
    return ::write(fd, data, length);
}

int TFileOps::SysLink(const char *from, const char *to)
{
    return ::link(from, to);
}

int TFileOps::SysUnlink(const char *path)
{
    return ::unlink(path);
}

int TFileOps::SysRename(const char *from, const char *to)
{
    return ::rename(from, to);
}

int TFileOps::SysLstat(const char *path, struct stat &st)
{
    return ::lstat(path, &st);
}

int TFileOps::SysFstat(int fd, struct stat &st)
{
    return ::fstat(fd, &st);
}

int TFileOps::SysOpenToRead(const char *path)
{
    return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
}

int TFileOps::SysOpenExclusive(const char *path)
{
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int TFileOps::SysFchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int TFileOps::SysFutimens(int fd, const struct timespec times[2])
{
    return ::futimens(fd, times);
}

int TFileOps::SysMkdir(const char *path)
{
    return ::mkdir(path, 0777);
}

int TFileOps::SysRmdir(const char *path)
{
    return ::rmdir(path);
}

int TFileOps::Identify(const std::string &path, TFileIdentity &identity, std::time_t *modified)
{
    struct stat st {};
    if (SysLstat(path.c_str(), st) != 0)
        return errno;
    identity = IdentityOf(st);
    if (modified) {
        if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
            return errno;
        *modified = st.st_mtim.tv_sec;
    }
    return 0;
}

int TFileOps::OpenIdentified(const std::string &path, TFileIdentity &identity, std::time_t &modified)
{
    const int fd = SysOpenToRead(path.c_str());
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

int TFileOps::Check(const std::string &path, const TFileIdentity &expected, TMatch match)
{
    struct stat st {};
    if (SysLstat(path.c_str(), st) != 0)
        return errno;
    return Matches(st, expected, match) ? 0 : TFileOpResult::Changed;
}

int TFileOps::RemoveMatching(const std::string &path, const TFileIdentity &expected, TMatch match)
{
    if (const int error = Check(path, expected, match))
        return error;
    return SysUnlink(path.c_str()) == 0 ? 0 : errno;
}

int TFileOps::RemoveIfSame(const std::string &path, const TFileIdentity &expected)
{
    return RemoveMatching(path, expected, TMatch::Identity);
}

int TFileOps::MakeFolder(const std::string &path, bool &made, TFileIdentity &identity)
{
    made = SysMkdir(path.c_str()) == 0;
    if (!made && errno != EEXIST)
        return errno;
    // lstat, not stat: a link to a folder elsewhere would send the photos out of the tree.
    struct stat st {};
    if (SysLstat(path.c_str(), st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    identity = IdentityOf(st);
    return 0;
}

int TFileOps::RemoveFolderIfSame(const std::string &path, const TFileIdentity &expected)
{
    struct stat st {};
    if (SysLstat(path.c_str(), st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode) || !IdentityOf(st).SameFile(expected))
        return TFileOpResult::Changed;
    if (SysRmdir(path.c_str()) == 0)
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
int TFileOps::Claim(const std::string &from, const std::string &to, TNoReplaceWay &way)
{
    // Most runs never meet a file system that refuses the flag: no folder text to make then.
    std::string folder = Ways.empty() ? std::string() : FolderKey(ParentFolder(to));
    const auto known = Ways.empty() ? Ways.end() : Ways.find(folder);
    way = known == Ways.end() ? TNoReplaceWay::RenameNoReplace : known->second;
    if (way == TNoReplaceWay::RenameNoReplace) {
        if (SysRenameNoReplace(from.c_str(), to.c_str()) == 0)
            return 0;
        if (!IsUnsupported(errno))
            return errno;
        if (folder.empty())
            folder = FolderKey(ParentFolder(to));
        way = Ways[folder] = TNoReplaceWay::LinkUnlink;
    }
    if (way == TNoReplaceWay::LinkUnlink) {
        if (SysLink(from.c_str(), to.c_str()) == 0)
            return UnlinkOldName(from, to);
        if (!IsLinkUnsupported(errno))
            return errno;
        way = Ways[folder] = TNoReplaceWay::Placeholder;
    }
    return RenameOntoPlaceholder(from, to);
}

// The file has both names now; the old one goes only while it still names the file just
// linked, as another program may have put a different file there in between.
int TFileOps::UnlinkOldName(const std::string &from, const std::string &to)
{
    struct stat st {};
    if (SysLstat(to.c_str(), st) != 0)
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

// The placeholder stays open until the end: while it is, its inode cannot be reused by
// another file, and FUSE keeps the inode number it gave it.
int TFileOps::RenameOntoPlaceholder(const std::string &from, const std::string &to)
{
    TFd placeholder(SysOpenExclusive(to.c_str()));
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
    if (SysRename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int error = errno;
    RemoveMatching(to, mine, TMatch::EmptyFile);
    return error;
}

TFileOpResult TFileOps::RenameNoReplace(const std::string &from, const std::string &to, const TFileIdentity *expected)
{
    // Nothing at from gives its errno (ENOENT), as it would without an expected file.
    if (expected)
        if (const int error = Check(from, *expected, TMatch::Identity))
            return Failure(error);
    TNoReplaceWay way{};
    if (const int error = Claim(from, to, way))
        return Failure(error);
    // A rename keeps the file's device, inode, size and time: the file checked is the file
    // moved, with no call to read it back.
    if (expected)
        return Success(*expected, way);
    // The file has its new name now, whatever lstat says: report the move, with an unknown
    // identity if it cannot be read.
    struct stat st {};
    if (!ReadBackRenamed || SysLstat(to.c_str(), st) != 0)
        return Success({}, way);
    return Success(IdentityOf(st), way);
}

int TFileOps::CopyByReadWrite(int in, int out)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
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
    }
}

int TFileOps::CopyData(int in, int out, std::uint64_t size)
{
    // copy_file_range lets the kernel (or the file system, by reflink) move the data; it
    // refuses across file systems on older kernels (EXDEV) and on some file systems at all.
    // Whatever it leaves, including a file that grew meanwhile, the plain loop finishes:
    // both descriptors' offsets have advanced together.
    std::uint64_t copied = 0;
    while (copied < size) {
        const ssize_t n = SysCopyRange(in, out, static_cast<std::size_t>(1) << 26);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || IsUnsupported(errno))
                break;
            return errno;
        }
        if (n == 0)
            break;
        copied += static_cast<std::uint64_t>(n);
    }
    return CopyByReadWrite(in, out);
}

// A hidden name in the folder, created exclusively; a name taken by chance is drawn again.
int TFileOps::OpenTemporaryName(const std::string &folder, std::string &name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, TempLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/" + std::string(TempPrefix);
        for (std::size_t i = 0; i < TempRandomLength; ++i)
            name += TempLetters[letter(random)];
        const int fd = SysOpenExclusive(name.c_str());
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

TFileOpResult TFileOps::CopyNoReplace(const std::string &from, const std::string &to, const TFileIdentity *expected)
{
    // Non-blocking, as opening a FIFO put under the name would wait for a writer forever;
    // nothing is read before the descriptor is known to be the regular file expected.
    TFd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.Get() < 0)
        return Failure(errno);
    struct stat source {};
    if (SysFstat(in.Get(), source) != 0)
        return Failure(errno);
    if (expected && !Matches(source, *expected, TMatch::Identity))
        return Failure(TFileOpResult::Changed);
    if (!S_ISREG(source.st_mode))
        return Failure(S_ISDIR(source.st_mode) ? EISDIR : EINVAL);
    // Regular files ignore the flag on local file systems, but a network or FUSE one may
    // pass it on and answer a read with EAGAIN.
    const int flags = ::fcntl(in.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(in.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Failure(errno);

    // Fail early on a taken or unusable name rather than after copying the whole file; the
    // exclusive claim at the end still decides.
    struct stat existing {};
    if (SysLstat(to.c_str(), existing) == 0)
        return Failure(EEXIST);
    if (errno != ENOENT)
        return Failure(errno);

    const std::string folder = ParentFolder(to);
    // An anonymous temporary file vanishes by itself if the process dies; where the file
    // system has no O_TMPFILE, a hidden name in the same folder, which RemoveLeftoverCopies
    // clears after a killed run.
    std::string tempName;
    int outFd = SysOpenAnonymous(folder.c_str());
    if (outFd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failure(errno);
        outFd = OpenTemporaryName(folder, tempName);
        if (outFd < 0)
            return Failure(errno);
    }
    TFd out(outFd);
    struct stat copy {};
    const bool known = SysFstat(out.Get(), copy) == 0;
    const TFileIdentity temporary = known ? IdentityOf(copy) : TFileIdentity{};

    // A named temporary file goes only while it is still ours.
    auto fail = [&](int error) {
        if (!tempName.empty())
            RemoveMatching(tempName, temporary, TMatch::File);
        return Failure(error);
    };
    if (!known)
        return fail(errno);

    if (const int error = CopyData(in.Get(), out.Get(), static_cast<std::uint64_t>(source.st_size)))
        return fail(error);
    if (SysFchmod(out.Get(), source.st_mode & 0777) != 0 && !IsUnkeepable(errno))
        return fail(errno);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (SysFutimens(out.Get(), times) != 0 && !IsUnkeepable(errno))
        return fail(errno);
    if (::fsync(out.Get()) != 0)
        return fail(errno);
    if (SysFstat(out.Get(), copy) != 0)
        return fail(errno);

    TFileOpResult result = Success(IdentityOf(copy), TNoReplaceWay::LinkUnlink);
    if (tempName.empty()) {
        if (SysLinkAnonymous(out.Get(), to.c_str()) != 0)
            return fail(errno);
    } else {
        int error = Check(tempName, result.Identity, TMatch::Identity);
        if (error == 0)
            error = Claim(tempName, to, result.Way);
        if (error != 0)
            return fail(error);
    }
    SyncFolder(folder);
    return result;
}

int TFileOps::RemoveLeftoverCopies(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir))
        if (IsTempName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(dir);

    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    for (const std::string &name : names) {
        const std::string path = prefix + name;
        struct stat st {};
        if (SysLstat(path.c_str(), st) == 0 && S_ISREG(st.st_mode) && SysUnlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}
