// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The folder scan behind "添加目录": collects the full paths of the files whose extension is
// in a list, in the order a person would see them. Entries of each folder are visited sorted
// with the case-blind comparison, so that the order (and with it the names' collision
// numbers) never depends on the file system's own order; subfolders are entered depth-first
// where their entry is met. The scan stays on the folders under the one given: a symbolic link
// to a folder is not followed (it is told to FolderLink), and hidden folders (".Trash-1000",
// ".thumbnails") are passed over unless asked for. A folder reached again (a bind mount) is
// entered only once. Folders are opened relative to
// their parent's descriptor, so a tree deeper than PATH_MAX is scanned whole; the paths found
// are full texts all the same, however long. The scan holds one descriptor per level.
class TDirectoryScanner {
public:
    // One entry of a folder read: its name, and its d_type (DT_UNKNOWN where the file system
    // does not say).
    struct TListedEntry {
        std::string_view Name;
        unsigned char Type;
    };
    struct TCallbacks {
        // Asked before every entry; true stops the scan at every level. What was found stays.
        std::function<bool()> Cancelled = nullptr;
        // Called once per entry, matching or not, after the cancel check: the window handles
        // its pending events here.
        std::function<void()> HandleEvents = nullptr;
        // Called for every file found, with its full path, right after it is appended.
        std::function<void(const std::string &path)> Found = nullptr;
        // Called for every folder that cannot be opened or read to its end (its text ends
        // with "/") and every entry that cannot be looked at, with the errno; the scan goes on.
        std::function<void(const std::string &path, int error)> Problem = nullptr;
        // Called for every symbolic link to a folder met inside the folders scanned (its text
        // without a trailing "/"), which the scan does not follow.
        std::function<void(const std::string &path)> FolderLink = nullptr;
        // Called for every folder read to its end, before any of its entries is handled, with
        // all of them ("." and ".." left out, files of every ending and folders alike, in the
        // scan's order): a caller that needs a folder's names (the sidecars of its photos)
        // takes them here instead of reading the folder again. The names live until it returns.
        std::function<void(const std::string &directory, const std::vector<TListedEntry> &entries)> Listed = nullptr;
    };

    // Extensions with their dot, compared without regard to ASCII case; an empty list
    // matches every file.
    TDirectoryScanner(std::vector<std::string> extensions, bool includeSubdirs, TCallbacks callbacks);

    // Whether the subfolders whose names begin with "." are scanned too (off by default).
    void SetIncludeHidden(bool on) { IncludeHidden = on; }

    // Scans a folder whose text ends with "/", appending what matches to found.
    void Scan(const std::string &directory, std::vector<std::string> &found);

    // The folder text the scan expects: the path with a "/" appended unless it already ends
    // with one (so the root "/" stays "/").
    static std::string FolderText(const std::string &path);

private:
    // Scans the open folder fd, which it closes, whose text is directory. Returns false
    // when the scan was cancelled.
    bool ScanFolder(int fd, const std::string &directory, std::vector<std::string> &found);
    void Report(const std::string &path, int error) const;
    bool Matches(std::string_view name) const;

    std::vector<std::string> Extensions;
    bool IncludeSubdirs;
    bool IncludeHidden = false;
    TCallbacks Callbacks;
    std::set<std::pair<dev_t, ino_t>> Entered;
};
