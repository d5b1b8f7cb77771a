// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/IFolderContents.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

// The names in the target folders, read from the disk once per folder (a list names many
// photos into the same few date folders) and kept until Forget.
class TFolderContents final : public IFolderContents {
public:
    bool Holds(const std::string &folder, const std::string &name) override;
    void Forget() override { Folders.clear(); }

private:
    // Folder -> its entries' names with ASCII letters upper-cased.
    std::unordered_map<std::string, std::unordered_set<std::string>> Folders;
};
