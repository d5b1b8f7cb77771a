// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TRenameRun.h"

#include <string>
#include <vector>

// The journal of a command-line run, as a file that survives a crash: one line per rename
// or copy, each written and flushed to disk before the next file operation begins, so that
// the file always lists every operation that finished (all but, at worst, the one under way).
// An undo appends a line per step it completed, so undoing the same journal again skips
// those steps.
//
// Lines, fields separated by one space, paths absolute and percent-escaped (every byte up to
// the space, DEL and "%" as %XX) so that any file name fits on one line:
//   quillmark-journal 1
//   R|C <size> <mtime ns> <status before> <old path> <new path>   a rename or a copy
//   U <old path> <new path>                                       that step was undone
// A last line without its newline is the trace of a crash during the write and is ignored.
class TJournalFile {
public:
    TJournalFile() = default;
    ~TJournalFile();
    TJournalFile(const TJournalFile &) = delete;
    TJournalFile &operator=(const TJournalFile &) = delete;

    // Creates a new journal; an existing file of that name is never replaced.
    bool Create(const std::string &path, std::string &error);
    // Opens an existing journal to append the marks of an undo.
    bool OpenForUndo(const std::string &path, std::string &error);

    bool Append(const TRunJournalEntry &entry, std::string &error);
    bool MarkUndone(const TRunJournalEntry &entry, std::string &error);

    // The operations of a journal that are not undone yet, in the order they happened.
    static bool Read(const std::string &path, std::vector<TRunJournalEntry> &entries, std::string &error);

    static std::string Escape(const std::string &text);
    static bool Unescape(const std::string &text, std::string &result);

private:
    bool WriteLine(const std::string &line, std::string &error);

    int Fd = -1;
    std::string Path;
};
