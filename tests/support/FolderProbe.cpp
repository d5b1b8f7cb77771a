// SPDX-License-Identifier: GPL-3.0-or-later

#include "FolderProbe.h"

#include <algorithm>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Lets tests look at and prepare folders on disk; listings are sorted because directory order is
// unspecified.
std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const std::string &path)
{
    // Zeroed first, so a path that cannot be examined yields an all-zero result.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

bool Exists(const std::string &path)
{
    struct stat st {};
    // Doesn't follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

void RemoveFilesAt(int folder)
{
    // closedir also closes the descriptor it was given, so a duplicate keeps the caller's open.
    DIR *dir = ::fdopendir(::dup(folder));
    if (!dir)
        return;
    // Names are gathered first, so that nothing is removed while the folder is being read.
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir))
        if (entry->d_type == DT_REG)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string &name : names)
        ::unlinkat(folder, name.c_str(), 0);
}

void SetMTime(const std::string &path, std::time_t seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}
