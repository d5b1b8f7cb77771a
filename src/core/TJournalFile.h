// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRunJournalEntry.h"
#include "model/TFailure.h"

#include <string>
#include <string_view>
#include <vector>

// The journal of a run, as a file that survives a crash; both front ends write the same
// format (the window into the user's state folder, the command line where --journal says).
// An intent line is given before each rename or copy and its outcome line right after; the
// writer calls Sync to make them durable, at the latest before the operation begins, so that a
// run killed at any point leaves a journal that names every operation that may have happened
// (the header is made durable at once). Lines wait in memory and go to the file together, in
// one write, with the next Sync or the next folder's intent (written at once, as the folder is
// made right after it): a run writes a batch's outcomes with the next batch's intents, not
// one write per file. A run killed before its outcomes were written leaves operations
// announced without one; the undo settles each by looking at the files (TUndoRun). An undo
// appends a line per step it completed, so undoing the same journal again skips those steps.
//
// Lines, fields separated by one space, paths absolute (folders resolved by the file system)
// and percent-escaped (every byte up to the space, DEL and "%" as %XX) so that any name fits:
//   quillmark-journal 2
//   I R|C <status before> <dev> <ino> <size> <mtime ns> <old> <new> [<head>]
//                                             about to rename or copy the file with this
//                                             identity at <old>; head: the hash of its first
//                                             64 KiB (added later: older journals lack it)
//   D <dev> <ino> <size> <mtime ns> <old> <new>   done; the identity of the file at <new>
//   F <old> <new>                                 failed; nothing moved
//   N <folder>                                    about to make this date folder (added later)
//   M <dev> <ino> <folder>                        made this date folder (written once it
//                                                 exists, before any photo goes into it)
//   U <old> <new>                                 undone (a folder: U <folder> <folder>), by
//                                                 an undo or by the run taking back a group
//                                                 whose members could not all follow
// A last line without its newline is the trace of a crash during the write and is ignored.
// No line is longer than MaxLine: a file with a longer one is no journal.
class TJournalFile {
public:
    TJournalFile() = default;
    ~TJournalFile();
    TJournalFile(const TJournalFile &) = delete;
    TJournalFile &operator=(const TJournalFile &) = delete;

    // Creates a new journal; an existing file of that name is never replaced.
    TFailure Create(const std::string &path);
    // Opens an existing journal to append the marks of an undo.
    TFailure OpenForUndo(const std::string &path);
    bool IsOpen() const { return Fd >= 0; }
    const std::string &Path() const { return FilePath; }

    // These lines wait for the next write.
    void Announce(const TRunJournalEntry &intent);
    void Done(const TRunJournalEntry &entry);
    void Failed(const TRunJournalEntry &entry);
    void FolderMade(const TRunJournalEntry &entry);
    void MarkUndone(const TRunJournalEntry &entry);
    // Written at once with the lines waiting, not made durable.
    TFailure FolderIntent(const TRunJournalEntry &entry);
    // Writes the lines waiting and makes every line durable (fdatasync).
    TFailure Sync();

    // Far longer than any line a run writes (two paths, each byte escaped, and the numbers;
    // a scan reaches paths beyond PATH_MAX), short enough that a stray file is refused at once.
    static constexpr std::size_t MaxLine = 1024 * 1024;
    // damagedLine of a file that is no regular file (a device, a pipe).
    static constexpr int NotRegularFile = -1;

    // The operations of a journal that are not undone yet, in the order they happened; an
    // operation announced without an outcome comes back Uncertain. Only a regular file is
    // read (a folder: EISDIR). A file that is not a journal of this format fails with
    // frSystemError and no errno; damagedLine then says which line (0: the file is empty;
    // NotRegularFile).
    static TFailure Read(const std::string &path, std::vector<TRunJournalEntry> &entries, int &damagedLine);

    static bool Unescape(std::string_view text, std::string &result);

private:
    // Ends the line built at the end of Pending and writes it with the lines waiting before it.
    TFailure EndLine();
    TFailure WritePending();

    int Fd = -1;
    // Whole lines, each with its newline, not written yet, and then the line being built: a
    // line is built where it waits to be written, in no text of its own.
    std::string Pending;
    std::string FilePath;
};
