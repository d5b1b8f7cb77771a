// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/IFolderContents.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

class TFileOps;

// The names in the target folders, read from the disk once per folder (a list names many
// photos into the same few date folders) and kept until Forget.
//
// Which of them are copies of a listed photo is kept across Forget, with the size, time and
// file of both sides: a window names its list anew at every change of an option, and reading
// a card's photos once more each time would cost seconds.
class TFolderContents final : public IFolderContents {
public:
    // The folders are read through fileOps, relative to the folders it keeps while it keeps
    // them.
    explicit TFolderContents(TFileOps &fileOps) : FileOps(fileOps) {}

    bool Holds(const std::string &folder, const std::string &name) override;
    bool HoldsCopyOf(const std::string &folder, const std::string &name, const std::string &source) override;
    void Forget() override { Folders.clear(); }

private:
    // What a comparison saw of a file: unchanged while all of it is.
    struct TStamp {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t Modified = 0; // nanoseconds since 1970

        bool operator==(const TStamp &) const = default;
    };
    struct TComparison {
        TStamp Target;
        TStamp Source;
        bool Same = false;
    };
    static bool StampOf(const std::string &path, TStamp &stamp);

    TFileOps &FileOps;

    // Folder -> its entries' names with ASCII letters upper-cased.
    std::unordered_map<std::string, std::unordered_set<std::string>> Folders;
    // Target path, a NUL, source path -> what the last comparison of the two found.
    std::unordered_map<std::string, TComparison> Comparisons;
};
