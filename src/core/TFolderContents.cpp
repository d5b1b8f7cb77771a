// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TFolderContents.h"

#include "base/TextCompare.h"

#include <dirent.h>

bool TFolderContents::Holds(const std::string &folder, const std::string &name)
{
    auto known = Folders.find(folder);
    if (known == Folders.end()) {
        std::unordered_set<std::string> names;
        // A folder that cannot be read holds nothing the counter could pass over; a run into
        // it fails with its own reason.
        if (DIR *dir = ::opendir(folder.c_str())) {
            while (const dirent *entry = ::readdir(dir))
                names.insert(UpperCaseAscii(entry->d_name));
            ::closedir(dir);
        }
        known = Folders.emplace(folder, std::move(names)).first;
    }
    return known->second.count(UpperCaseAscii(name)) != 0;
}
