// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TFolderContents.h"

#include "base/TextCompare.h"
#include "platform/FileContents.h"
#include "platform/FileOps.h"

#include <sys/stat.h>

// Answers two questions about a target folder: whether a name is taken, and whether the file there
// equals a source. Names come from one cached listing per folder and match with ASCII case folded,
// so "img.jpg" finds "IMG.JPG". The copy check ignores that listing and stamps both files on each
// call.
bool TFolderContents::Holds(const std::string &folder, const std::string &name)
{
    auto known = Folders.find(folder);
    if (known == Folders.end()) {
        std::unordered_set<std::string> names;
        // A folder that cannot be read holds nothing the counter could pass over; a run into
        // it fails with its own reason.
        FileOps.ListFolder(folder, [&names](const char *name, unsigned char) { names.insert(UpperCaseAscii(name)); });
        known = Folders.emplace(folder, std::move(names)).first;
    }
    return known->second.count(UpperCaseAscii(name)) != 0;
}

bool TFolderContents::StampOf(const std::string &path, TStamp &stamp)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link gets no stamp, and neither does a folder.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
             std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    return true;
}

bool TFolderContents::HoldsCopyOf(const std::string &folder, const std::string &name, const std::string &source)
{
    const std::string target = folder + name;
    TComparison now;
    if (!StampOf(target, now.Target) || !StampOf(source, now.Source) || now.Target.Size != now.Source.Size)
        return false;
    std::string key = target;
    // No path contains a NUL, so "a" with "bc" and "ab" with "c" get different keys.
    key += '\0';
    key += source;
    TComparison &known = Comparisons[std::move(key)];
    if (known.Target == now.Target && known.Source == now.Source)
        return known.Same;
    // Stamped before the read, so a change made meanwhile can show as a mismatch next time.
    now.Same = SameFileContents(source, target);
    known = now;
    return now.Same;
}
