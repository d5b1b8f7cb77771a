// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Path() ends without "/"; Dir() ends with "/", as the records' folders do.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return Root; }
    std::string Dir() const { return Root.string() + "/"; }

    // Writes a file (creating parent folders) and returns its full path.
    std::string Write(const std::string &relative, const std::string &bytes) const;

private:
    std::filesystem::path Root;
};

std::string ReadWholeFile(const std::string &path);
