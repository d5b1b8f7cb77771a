// SPDX-License-Identifier: GPL-3.0-or-later
// The floors of bench/peers.sh: the least any renamer must do per photo, with nothing else.
// Walks a folder tree and, for every file, does one of:
//   plain  open, read the first 64 KiB, close, renameat2(RENAME_NOREPLACE) to a new name in
//          the same folder
//   safe   open, read the first 64 KiB, fstat, close, then lstat the path to confirm it still
//          holds that file (device and inode) right before renameat2(RENAME_NOREPLACE): the
//          least a renamer that never acts on a swapped file can do
//   read   open, read the first 64 KiB, fstat, close: what a dry run must do at the least
//
//   peers_floor plain|safe|read FOLDER
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class TMode { Plain, Safe, Read };

char Buffer[64 * 1024];
long Done = 0;

// One file's work in the given mode; true when it was done in full.
bool Visit(TMode mode, const std::string &path, const std::string &target)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool read = ::read(fd, Buffer, sizeof Buffer) >= 0 && (mode == TMode::Plain || ::fstat(fd, &opened) == 0);
    ::close(fd);
    if (!read)
        return false;
    if (mode == TMode::Read)
        return true;
    if (mode == TMode::Safe) {
        struct stat there {};
        if (::lstat(path.c_str(), &there) != 0 || there.st_dev != opened.st_dev || there.st_ino != opened.st_ino)
            return false;
    }
    return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

void Walk(TMode mode, const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> files, folders;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        (entry->d_type == DT_DIR ? folders : files).push_back(name);
    }
    ::closedir(dir);
    for (const std::string &name : files)
        if (Visit(mode, folder + "/" + name, folder + "/floor-" + name))
            ++Done;
    for (const std::string &name : folders)
        Walk(mode, folder + "/" + name);
}

} // namespace

int main(int argc, char *argv[])
{
    TMode mode = TMode::Plain;
    if (argc != 3
        || (std::strcmp(argv[1], "plain") != 0 && std::strcmp(argv[1], "safe") != 0
            && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: peers_floor plain|safe|read FOLDER\n");
        return 2;
    }
    if (std::strcmp(argv[1], "safe") == 0)
        mode = TMode::Safe;
    else if (std::strcmp(argv[1], "read") == 0)
        mode = TMode::Read;
    Walk(mode, argv[2]);
    std::printf("%ld\n", Done);
    return 0;
}
