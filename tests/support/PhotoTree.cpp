// SPDX-License-Identifier: GPL-3.0-or-later

#include "PhotoTree.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

// Builds the benchmark tree and walks it for comparison. PhotoTree keeps its tree in function
// statics and rebuilds it only when the shape differs; that destroys the previous folder, so a
// reference from an earlier call must not be used after asking for another shape. PlainPhotoWalk
// only reads the tree.
const TempFolder &PhotoTree(int folders, int files)
{
    static std::unique_ptr<TempFolder> temp;
    static std::pair<int, int> shape;
    if (!temp || shape != std::pair(folders, files)) {
        temp = std::make_unique<TempFolder>();
        shape = {folders, files};
        for (int d = 0; d < folders; ++d) {
            const std::string dir = temp->Dir() + "folder" + std::to_string(d) + "/";
            std::filesystem::create_directory(dir);
            // Integer division drops the remainder: 25 files in 10 folders give 2 each, 20 in all.
            for (int f = 0; f < files / folders; ++f) {
                const std::string path = dir + "IMG_" + std::to_string(f) + (f % 10 == 9 ? ".txt" : ".JPG");
                ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            }
        }
    }
    return *temp;
}

std::vector<std::string> PlainPhotoWalk(const TempFolder &tree)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(tree.Path()))
        if (entry.path().extension() == ".JPG")
            found.push_back(entry.path().string());
    return found;
}
