// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TFolderResolver.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

std::string TFolderResolver::Resolve(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string::npos ? "." : std::string_view(path).substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
    auto known = Folders.find(folder);
    if (known == Folders.end()) {
        const std::string given(folder);
        std::string resolved;
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(given.c_str(), nullptr), &std::free);
        if (real) {
            resolved = real.get();
        } else {
            std::error_code error;
            resolved = std::filesystem::absolute(given, error).lexically_normal().string();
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
