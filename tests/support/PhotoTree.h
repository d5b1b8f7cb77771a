// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TempFolder.h"

#include <string>
#include <vector>

// A tree of empty files for the folder-scan benchmarks: folders x (files / folders) files in
// a fresh temporary folder, one file in ten a ".txt" and the rest ".JPG". The last tree asked
// for is kept, so every benchmark of a run that asks for the same shape scans the same tree.
const TempFolder &PhotoTree(int folders, int files);

// The floor the folder scans are measured against: a plain recursive walk with
// std::filesystem that keeps the photos' paths, in whatever order the disk gives.
std::vector<std::string> PlainPhotoWalk(const TempFolder &tree);
