// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <unordered_map>

// Turns a file's path into the absolute path the file system resolves it to: the folder part
// through realpath() (links and ".." as the kernel follows them, not as the text reads), the
// name kept as it is. Paths given as "link/../x.jpg" name a file beside the link's target, and
// a journal that folded the text instead would send an undo to another folder. Folders are
// resolved once and remembered, since a run meets the same few many times.
class TFolderResolver {
public:
    // The resolved path, or the path made absolute as text when its folder cannot be resolved
    // (it no longer exists).
    std::string Resolve(const std::string &path);

private:
    std::unordered_map<std::string, std::string> Folders; // given folder text -> resolved, ending in "/"
};
