// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DirectoryScanner.h"

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder's entry, its name a part of the folder's text of names: no memory of its own per
// file, and the sort moves a few bytes per swap.
struct TEntry {
    std::uint32_t Start; // in the names text, where the name ends with a '\0' for the *at calls
    std::uint32_t Length;
    unsigned char Type; // d_type: DT_UNKNOWN where the file system does not say
};

// The names of one folder, back to back.
struct TNames {
    std::string Text;

    std::string_view Of(const TEntry &entry) const { return std::string_view(Text).substr(entry.Start, entry.Length); }
    const char *CText(const TEntry &entry) const { return Text.c_str() + entry.Start; }
    // Case-blind order; names that differ only in case (possible here, not on NTFS) fall back
    // to their bytes so the order is still total.
    bool Before(const TEntry &a, const TEntry &b) const
    {
        const std::string_view x = Of(a), y = Of(b);
        const int blind = CompareTextBlind(x, y);
        return blind != 0 ? blind < 0 : x < y;
    }
};

// Closes the folder stream when the scan of its folder ends, cancelled or not.
struct TDirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using TDir = std::unique_ptr<DIR, TDirCloser>;

} // namespace

TDirectoryScanner::TDirectoryScanner(std::vector<std::string> extensions, bool includeSubdirs, TCallbacks callbacks)
    : Extensions(std::move(extensions)), IncludeSubdirs(includeSubdirs), Callbacks(std::move(callbacks))
{
}

std::string TDirectoryScanner::FolderText(const std::string &path)
{
    if (!path.empty() && path.back() == '/')
        return path;
    return path + "/";
}

void TDirectoryScanner::Scan(const std::string &directory, std::vector<std::string> &found)
{
    Entered.clear();
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Report(directory, errno);
        return;
    }
    ScanFolder(fd, directory, found);
}

void TDirectoryScanner::Report(const std::string &path, int error) const
{
    if (Callbacks.Problem)
        Callbacks.Problem(path, error);
}

bool TDirectoryScanner::Matches(std::string_view name) const
{
    if (Extensions.empty())
        return true;
    const std::string_view extension = ExtensionOf(name);
    if (extension.empty())
        return false;
    return std::any_of(Extensions.begin(), Extensions.end(),
                       [&](const std::string &wanted) { return SameTextBlind(extension, wanted); });
}

bool TDirectoryScanner::ScanFolder(int fd, const std::string &directory, std::vector<std::string> &found)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Report(directory, errno);
        ::close(fd);
        return true;
    }
    if (!Entered.emplace(st.st_dev, st.st_ino).second) {
        ::close(fd);
        return true;
    }
    const TDir dir(::fdopendir(fd));
    if (!dir) {
        Report(directory, errno);
        ::close(fd);
        return true;
    }
    // Read the whole folder first: it is sorted before any entry is handled.
    std::vector<TEntry> entries;
    TNames names;
    bool whole = true;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                Report(directory, errno);
                whole = false;
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back(
            {static_cast<std::uint32_t>(names.Text.size()), static_cast<std::uint32_t>(name.size()), entry->d_type});
        names.Text.append(name).push_back('\0');
    }
    std::sort(entries.begin(), entries.end(),
              [&names](const TEntry &a, const TEntry &b) { return names.Before(a, b); });
    if (whole && Callbacks.Listed) {
        std::vector<TListedEntry> listed;
        listed.reserve(entries.size());
        for (const TEntry &entry : entries)
            listed.push_back({names.Of(entry), entry.Type});
        Callbacks.Listed(directory, listed);
    }

    const int folderFd = ::dirfd(dir.get());
    for (const TEntry &entry : entries) {
        if (Callbacks.Cancelled && Callbacks.Cancelled())
            return false;
        if (Callbacks.HandleEvents)
            Callbacks.HandleEvents();
        const std::string_view name = names.Of(entry);
        const char *const cName = names.CText(entry);
        const auto pathOf = [&directory, name] { return std::string(directory).append(name); };
        // A link to a folder is no folder of the tree: following it would take the scan, and
        // the run after it, out of the folders given. A link to a file is a file.
        bool isFolder = entry.Type == DT_DIR;
        if (entry.Type == DT_LNK || entry.Type == DT_UNKNOWN) {
            struct stat target {};
            if (::fstatat(folderFd, cName, &target, AT_SYMLINK_NOFOLLOW) != 0) {
                Report(pathOf(), errno);
                continue;
            }
            isFolder = S_ISDIR(target.st_mode);
            if (S_ISLNK(target.st_mode) && ::fstatat(folderFd, cName, &target, 0) == 0 && S_ISDIR(target.st_mode)) {
                if (IncludeSubdirs && Callbacks.FolderLink)
                    Callbacks.FolderLink(pathOf());
                continue;
            }
        }
        if (isFolder) {
            if (!IncludeSubdirs || (!IncludeHidden && name[0] == '.'))
                continue;
            const std::string subfolder = pathOf() + "/";
            const int subFd = ::openat(folderFd, cName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd < 0)
                Report(subfolder, errno);
            else if (!ScanFolder(subFd, subfolder, found))
                return false;
            continue;
        }
        if (!Matches(name))
            continue;
        // Built once, in its place in found.
        found.push_back(pathOf());
        if (Callbacks.Found)
            Callbacks.Found(found.back());
    }
    return true;
}
