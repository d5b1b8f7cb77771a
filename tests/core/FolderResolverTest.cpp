// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TFolderResolver.h"

#include "platform/FileOps.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

namespace {

// A file met before the folders above it is resolved through every level on its way up, each
// once: a link among them leads where the kernel would follow it, and the folders above,
// asked for later, agree with it.
TEST(FolderResolver, ADeepFileMetFirstResolvesEveryLevelAboveItAsTheKernelDoes)
{
    TempFolder temp;
    std::filesystem::create_directories(temp.Dir() + "real/a/b");
    std::filesystem::create_directory_symlink("real", temp.Dir() + "link");
    std::string deep = temp.Dir() + "link/a/b/";
    for (int level = 0; level < 20; ++level)
        deep += "d/";
    std::filesystem::create_directories(deep);
    const std::string real = std::filesystem::canonical(temp.Dir() + "real").string() + "/";

    TFileOps ops;
    TFolderResolver resolver(ops);
    const std::string resolved = resolver.Resolve(deep + "x.jpg");

    EXPECT_EQ(resolved, real + deep.substr(temp.Dir().size() + 5) + "x.jpg");
    EXPECT_EQ(resolver.Resolve(temp.Dir() + "link/a/y.jpg"), real + "a/y.jpg");
    EXPECT_EQ(resolver.Resolve(temp.Dir() + "link/a/b/../z.jpg"), real + "a/z.jpg");
}

// Beyond PATH_MAX no call takes the path: the folders below the last one that fits are taken
// as they read, under that one's resolution.
TEST(FolderResolver, APathBeyondPathMaxKeepsTheResolutionOfItsFoldersAbove)
{
    TempFolder temp;
    std::filesystem::create_directory(temp.Dir() + "real");
    std::filesystem::create_directory_symlink("real", temp.Dir() + "link");
    const std::string level = std::string(200, 'd') + "/";
    std::string deep = temp.Dir() + "link/";
    while (deep.size() + level.size() < PATH_MAX)
        deep += level;
    std::filesystem::create_directories(deep);
    deep += level + level;
    const std::string real = std::filesystem::canonical(temp.Dir() + "real").string() + "/";

    TFileOps ops;
    EXPECT_EQ(TFolderResolver(ops).Resolve(deep + "x.jpg"), real + deep.substr(temp.Dir().size() + 5) + "x.jpg");
}

} // namespace
