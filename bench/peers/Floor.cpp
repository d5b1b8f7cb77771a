// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of bench/peers.sh: the least any renamer must do per photo, with nothing else.
// Walks a folder tree and, for every file, opens it, reads its first 64 KiB, closes it and
// gives it a new name in the same folder with renameat2(RENAME_NOREPLACE).
//
//   peers_floor FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char Buffer[64 * 1024];
long Renamed = 0;

void Walk(const std::string &folder)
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
    for (const std::string &name : files) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::read(fd, Buffer, sizeof Buffer) < 0) {
            ::close(fd);
            continue;
        }
        ::close(fd);
        const std::string target = folder + "/floor-" + name;
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            ++Renamed;
    }
    for (const std::string &name : folders)
        Walk(folder + "/" + name);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peers_floor FOLDER\n");
        return 2;
    }
    Walk(argv[1]);
    std::printf("%ld\n", Renamed);
    return 0;
}
