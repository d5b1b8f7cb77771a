// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TFolderResolver.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <sys/stat.h>

std::string TFolderResolver::ThroughParent(const std::string &folder) const
{
    // "parent/name/": the parent resolved already, the name a real folder in it (no link, no
    // "." or "..").
    if (folder.size() < 2)
        return {};
    const std::size_t slash = folder.rfind('/', folder.size() - 2);
    if (slash == std::string::npos)
        return {};
    const std::string_view name = std::string_view(folder).substr(slash + 1, folder.size() - slash - 2);
    if (name.empty() || name == "." || name == "..")
        return {};
    const auto parent = Folders.find(std::string_view(folder).substr(0, slash + 1));
    if (parent == Folders.end())
        return {};
    // Beyond PATH_MAX no call takes the path, realpath neither: the name is taken as it
    // reads. The operations open every folder following no link, so a link there fails them
    // rather than leading elsewhere.
    // Without its trailing "/", which would make lstat follow a link.
    struct stat st {};
    if (::lstat(folder.substr(0, folder.size() - 1).c_str(), &st) != 0 ? errno != ENAMETOOLONG : !S_ISDIR(st.st_mode))
        return {};
    std::string resolved = parent->second;
    resolved += name;
    return resolved;
}

namespace {

// "a/b/" -> "a/", "/a/" -> "/"; empty for a path of one part ("a/", "/", "").
std::string_view ParentOf(std::string_view folder)
{
    if (folder.size() < 2)
        return {};
    const std::size_t slash = folder.rfind('/', folder.size() - 2);
    return slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash + 1);
}

} // namespace

const std::string &TFolderResolver::ResolvedFolder(std::string_view folder)
{
    if (LastFolder && LastFolder->first == folder)
        return LastFolder->second;
    if (const auto known = Folders.find(folder); known != Folders.end()) {
        LastFolder = &*known;
        return known->second;
    }
    // Up to the nearest folder known already (or the path's first part), then down again, each
    // folder through its parent: a file met before the folders above it (a deep tree's deepest
    // file first) costs one look per level instead of a realpath, a readlink per level, for
    // every folder on its way up.
    std::vector<std::string_view> unknown{folder};
    for (std::string_view parent = ParentOf(folder); !parent.empty() && !Folders.contains(parent);
         parent = ParentOf(parent))
        unknown.push_back(parent);
    auto resolved = Folders.end();
    for (auto level = unknown.rbegin(); level != unknown.rend(); ++level) {
        const std::string given(*level);
        std::string text = ThroughParent(given);
        if (text.empty()) {
            // realpath reads every level of a path it then refuses as too long.
            const std::unique_ptr<char, decltype(&std::free)> real(
                given.size() < PATH_MAX ? ::realpath(given.c_str(), nullptr) : nullptr, &std::free);
            std::error_code error;
            text = real ? std::string(real.get()) : std::filesystem::absolute(given, error).lexically_normal().string();
        }
        if (text.empty() || text.back() != '/')
            text += '/';
        resolved = Folders.emplace(given, std::move(text)).first;
    }
    LastFolder = &*resolved;
    return resolved->second;
}

std::string TFolderResolver::Resolve(const std::string &path)
{
    std::string result;
    Resolve(path, result);
    return result;
}

void TFolderResolver::Resolve(const std::string &path, std::string &resolved)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string::npos ? "." : std::string_view(path).substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    const std::string &resolvedFolder = ResolvedFolder(folder);
    resolved.reserve(resolvedFolder.size() + name.size());
    resolved.assign(resolvedFolder).append(name);
}
