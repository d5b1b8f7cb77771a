// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/TCliOptions.h"

#include "core/TRenameRun.h"
#include "model/TFailure.h"
#include "model/TNameDate.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TFileOps;
class TRenameBatch;

// quillmark-cli's work, behind its tiny main: a shell over the batch core that the window
// drives too, so that the same folder gets the same names in both. It gathers the paths,
// prints the plan or performs it, and says every outcome in English: a line (or a JSON object
// with stable words) per file on out, messages and the progress line on err.
class TCliProgram {
public:
    enum TExitCode { ecSuccess = 0, ecSomeFailed = 1, ecUsage = 2 };

    // progress: show a progress line on err (when err is a terminal).
    TCliProgram(TFileOps &fileOps, std::ostream &out, std::ostream &err, bool progress);
    ~TCliProgram();
    TCliProgram(const TCliProgram &) = delete;
    TCliProgram &operator=(const TCliProgram &) = delete;

    int Run(const TCliOptions &options);

    // Parses and runs a whole command line (arguments without the program name).
    int Main(const std::vector<std::string> &arguments);

    // The English words for a failure, and the stable word --json gives its reason.
    static std::string FailureText(const TFailure &failure);
    static const char *ReasonWord(TFailReason reason);
    // The stable word --json gives where a photo's date came from; nullptr for none.
    static const char *DateSourceWord(TDateSource source);
    // The stable word --json gives where a video's shooting date was read.
    static const char *DateOriginWord(TShotDateOrigin origin);

private:
    int Rename(const TCliOptions &options);
    int Undo(const TCliOptions &options);
    // The full paths to analyse, in the window's order; false (message given) when a PATH
    // cannot be reached.
    // Folders and files the scan cannot read are reported and counted in unreadable. The
    // folders it reads are offered to Batch's sidecar look-up.
    bool Gather(const TCliOptions &options, std::vector<std::string> &paths, int &unreadable);
    // One file's line: old and new path (new empty for none), outcome word, failure if any, and
    // (JSON only) for a listed file where its date came from, whether a placeholder had to
    // guard the new name (the text output says that once per folder), the record's kind and
    // a group's members; the text output lists the members too.
    void Report(const std::string &oldPath, const std::string &newPath, const char *outcome, const TFailure &failure,
                bool json, const TNameDate *date = nullptr, bool placeholder = false, const TPlanStep *step = nullptr);
    // The "old" and "new" members of a JSON object.
    void JsonPaths(const std::string &oldPath, const std::string &newPath);
    void ShowProgress(const char *what, int position, int total);
    int UsageError(const std::string &message);

    TFileOps &FileOps;
    std::ostream &Out;
    std::ostream &Err;
    bool Progress;
    std::string Line; // the text line Report builds, kept for its room
    // The last rename's batch and paths, kept until the program goes: a record is many small
    // blocks, and quillmark-cli's main ends the process without destroying the program, so
    // that the system takes their memory back whole instead of one free per block.
    std::unique_ptr<TRenameBatch> Batch;
    std::vector<std::string> Paths;
};
