// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TFolderResolver.h"

#include "base/LastByte.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <sys/stat.h>

std::string TFolderResolver::ThroughParent(std::string_view folder) const
{
    // "parent/name/": the parent resolved already, the name a real folder in it (no link, no
    // "." or "..").
    if (folder.size() < 2)
        return {};
    const std::size_t slash = folder.rfind('/', folder.size() - 2);
    if (slash == std::string::npos)
        return {};
    const std::string_view name = folder.substr(slash + 1, folder.size() - slash - 2);
    if (name.empty() || name == "." || name == "..")
        return {};
    const auto parent = Folders.find(folder.substr(0, slash + 1));
    if (parent == Folders.end())
        return {};
    const std::string &above = ResolutionOf(*parent);
    // Looked at under the parent's resolution, which holds no link, so that kept folders serve
    // it; without its trailing "/", which would make lstat follow a link. Beyond PATH_MAX a
    // path that is not looked at relative to a kept folder is taken as it reads, as realpath
    // takes no such path either. The operations open every folder following no link, so a
    // link there fails them rather than leading elsewhere.
    // Room for the "/" the caller adds: a deep folder's text is long, and each copy of it
    // counts.
    std::string resolved;
    resolved.reserve(above.size() + name.size() + 1);
    resolved += above;
    resolved += name;
    struct stat st {};
    const int error = FileOps.Examine(resolved, st);
    if (error != 0 ? error != ENAMETOOLONG : !S_ISDIR(st.st_mode))
        return {};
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
        return ResolutionOf(*LastFolder);
    if (const auto known = Folders.find(folder); known != Folders.end()) {
        LastFolder = &*known;
        return ResolutionOf(*known);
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
        std::string given(*level);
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
        if (text == given)
            text.clear();
        resolved = Folders.emplace(std::move(given), std::move(text)).first;
    }
    LastFolder = &*resolved;
    return ResolutionOf(*resolved);
}

std::string TFolderResolver::Resolve(const std::string &path)
{
    std::string result;
    Resolve(path, result);
    return result;
}

void TFolderResolver::Resolve(const std::string &path, std::string &resolved)
{
    const std::size_t slash = LastByte(path, '/');
    const std::string_view folder = slash == std::string::npos ? "." : std::string_view(path).substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    const std::string &resolvedFolder = ResolvedFolder(folder);
    resolved.reserve(resolvedFolder.size() + name.size());
    resolved.assign(resolvedFolder).append(name);
}
