// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TFolderResolver.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

std::string TFolderResolver::Resolve(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto known = Folders.find(folder);
    if (known == Folders.end()) {
        std::string resolved;
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
        if (real) {
            resolved = real.get();
        } else {
            std::error_code error;
            resolved = std::filesystem::absolute(folder, error).lexically_normal().string();
        }
        if (resolved.empty() || resolved.back() != '/')
            resolved += '/';
        known = Folders.emplace(folder, std::move(resolved)).first;
    }
    return known->second + name;
}
