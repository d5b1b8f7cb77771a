// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <utility>

// One item of the analysis queue: the full path of a file to analyse.
class TFileNameObject {
public:
    explicit TFileNameObject(std::string fileName) : FileName(std::move(fileName)) {}

    std::string FileName;
};
