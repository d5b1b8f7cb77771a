// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TFolderResolver.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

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
    struct stat st {};
    if (parent == Folders.end() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    std::string resolved = parent->second;
    resolved += name;
    return resolved;
}

std::string TFolderResolver::Resolve(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string::npos ? "." : std::string_view(path).substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    auto known = Folders.find(folder);
    if (known == Folders.end()) {
        const std::string given(folder);
        std::string resolved = ThroughParent(given);
        if (resolved.empty()) {
            const std::unique_ptr<char, decltype(&std::free)> real(::realpath(given.c_str(), nullptr), &std::free);
            std::error_code error;
            resolved =
                real ? std::string(real.get()) : std::filesystem::absolute(given, error).lexically_normal().string();
        }
        if (resolved.empty() || resolved.back() != '/')
            resolved += '/';
        known = Folders.emplace(given, std::move(resolved)).first;
    }
    std::string result;
    result.reserve(known->second.size() + name.size());
    result += known->second;
    result += name;
    return result;
}
