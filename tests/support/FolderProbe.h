// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

// Looks at what a file operation left behind, and sets what a test needs to compare.

// The names in a folder, hidden ones included (a stray temporary file would be one), sorted.
std::vector<std::string> FolderEntries(const std::string &folder);

// lstat of a path; all zero when nothing has that path.
struct stat StatOf(const std::string &path);

bool Exists(const std::string &path);

// Removes the regular files of an open folder, whatever their names: the bottom of a tree
// deeper than PATH_MAX has no path a call would take.
void RemoveFilesAt(int folder);

// Sets the modification time exactly, to the nanosecond.
void SetMTime(const std::string &path, std::time_t seconds, long nanoseconds);
