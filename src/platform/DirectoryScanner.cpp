// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DirectoryScanner.h"

#include "base/TextCompare.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const TDirectoryScanner::StatusCaption = "正在扫描文件，请稍侯......";

namespace {

struct TEntry {
    std::string Name;
    unsigned char Type; // d_type: DT_UNKNOWN where the file system does not say
};

// Case-blind order; names that differ only in case (possible here, not on NTFS) fall back to
// their bytes so the order is still total.
bool EntryBefore(const TEntry &a, const TEntry &b)
{
    const int blind = CompareTextBlind(a.Name, b.Name);
    return blind != 0 ? blind < 0 : a.Name < b.Name;
}

// A directory entry counts as a folder when it is one or links to one, as a folder link has
// the directory attribute on Windows. A link to nothing is a file.
bool IsFolder(const TEntry &entry, const std::string &path)
{
    if (entry.Type == DT_DIR)
        return true;
    if (entry.Type != DT_LNK && entry.Type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TDirectoryScanner::TDirectoryScanner(std::vector<std::string> extensions, bool includeSubdirs,
                                     TCallbacks callbacks)
    : Extensions(std::move(extensions)), IncludeSubdirs(includeSubdirs), Callbacks(std::move(callbacks))
{
}

std::vector<std::string> TDirectoryScanner::JpegExtensions()
{
    return {".jpg", ".jpeg", ".jpe"};
}

std::string TDirectoryScanner::FolderText(const std::string &path)
{
    if (!path.empty() && path.back() == '/')
        return path;
    return path + "/";
}

std::string TDirectoryScanner::FoundStatusText(const std::string &path)
{
    return "找到图片文件:" + path;
}

void TDirectoryScanner::Scan(const std::string &directory, std::vector<std::string> &found)
{
    Entered.clear();
    ScanFolder(directory, found);
}

bool TDirectoryScanner::Matches(const std::string &name) const
{
    if (Extensions.empty())
        return true;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string_view extension = std::string_view(name).substr(dot);
    return std::any_of(Extensions.begin(), Extensions.end(),
                       [&](const std::string &wanted) { return SameTextBlind(extension, wanted); });
}

bool TDirectoryScanner::ScanFolder(const std::string &directory, std::vector<std::string> &found)
{
    // A folder that cannot be read (gone, no access) adds nothing; the scan goes on.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !Entered.emplace(st.st_dev, st.st_ino).second) {
        ::close(fd);
        return true;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return true;
    }
    // Read the whole folder first: it is sorted before any entry is handled, and no
    // descriptor stays open while subfolders are scanned, however deep the tree.
    std::vector<TEntry> entries;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), entry->d_type});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), EntryBefore);

    for (const TEntry &entry : entries) {
        if (Callbacks.Cancelled && Callbacks.Cancelled())
            return false;
        if (Callbacks.HandleEvents)
            Callbacks.HandleEvents();
        const std::string path = directory + entry.Name;
        if (IsFolder(entry, path)) {
            if (IncludeSubdirs && !ScanFolder(path + "/", found))
                return false;
            continue;
        }
        if (!Matches(entry.Name))
            continue;
        found.push_back(path);
        if (Callbacks.Found)
            Callbacks.Found(path);
    }
    return true;
}
