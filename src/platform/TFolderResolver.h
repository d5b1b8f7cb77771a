// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TextHash.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class TFileOps;

// Turns a file's path into the absolute path the file system resolves it to: the folder part
// through realpath() (links and ".." as the kernel follows them, not as the text reads), the
// name kept as it is. Paths given as "link/../x.jpg" name a file beside the link's target, and
// a journal that folded the text instead would send an undo to another folder. Folders are
// resolved once and remembered, since a run meets the same few many times; a folder whose
// parent is resolved already is resolved through it, with one look at the folder itself
// rather than one per level (realpath), so that a deep tree costs time linear in its depth.
// That look goes through the file operations: while they keep their folders, it is made
// relative to the parent's open folder instead of walking the whole path again.
class TFolderResolver {
public:
    explicit TFolderResolver(TFileOps &fileOps) : FileOps(fileOps) {}

    // The resolved path, or the path made absolute as text when its folder cannot be resolved
    // (it no longer exists).
    std::string Resolve(const std::string &path);
    // The same into resolved, which keeps its room: a run resolves two paths per photo.
    void Resolve(const std::string &path, std::string &resolved);

private:
    // The folder's resolution (ending in "/"), made and remembered with those of the folders
    // above it that were not known yet.
    const std::string &ResolvedFolder(std::string_view folder);
    // The folder (ending in "/") resolved through its parent's resolution; empty when the
    // parent is not known or the last part is no real folder.
    std::string ThroughParent(std::string_view folder) const;

    // Looked up by a part of the path without copying it out first: a run asks twice per file.
    using TFolders = std::unordered_map<std::string, std::string, TTextHash, std::equal_to<>>;
    static const std::string &ResolutionOf(const TFolders::value_type &folder)
    {
        return folder.second.empty() ? folder.first : folder.second;
    }

    TFileOps &FileOps;
    // given folder text -> resolved, ending in "/"; empty where the folder resolves to the text
    // itself, as most do: a deep folder's text is long, and each copy of it counts (memory
    // first touched costs a page fault).
    TFolders Folders;
    // The folder resolved last (Folders only grows, and its entries stay where they are): a
    // run's files come folder by folder, and a comparison costs less than a hash.
    const TFolders::value_type *LastFolder = nullptr;
};
