// SPDX-License-Identifier: GPL-3.0-or-later

#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Makes a uniquely named folder, writes files into it and removes it at the end, and reads files
// back as raw bytes.
TempFolder::TempFolder()
{
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and pattern holds the
    // real name only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    Root = pattern;
}

TempFolder::~TempFolder()
{
    // The overload with an error code reports a failed removal without throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

std::string TempFolder::Write(const std::string &relative, const std::string &bytes) const
{
    const std::filesystem::path path = Root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path.string();
}

std::string ReadWholeFile(const std::string &path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
