// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/TCliOptions.h"

#include "model/TFileInfo.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TFileOps;

// quillmark-cli's work, behind its tiny main: gathers the photos, analyses them, names them
// and renames or copies them with the window's own core (folder scan, record builder, work
// list, run, undo), so that the same folder gets the same names in both. Prints a line (or
// a JSON object) per file on out, messages and the progress line on err.
class TCliProgram {
public:
    enum TExitCode { ecSuccess = 0, ecSomeFailed = 1, ecUsage = 2 };

    // progress: show a progress line on err (when err is a terminal).
    TCliProgram(TFileOps &fileOps, std::ostream &out, std::ostream &err, bool progress);

    int Run(const TCliOptions &options);

    // Parses and runs a whole command line (arguments without the program name).
    int Main(const std::vector<std::string> &arguments);

private:
    // One path's analysis: the record builder's outcome and the record it made, if any,
    // which the work list then takes over.
    struct TAnalysis {
        int Outcome = 0;
        std::unique_ptr<TFileInfo> Record;
    };

    int Rename(const TCliOptions &options);
    int Undo(const TCliOptions &options);
    // The full paths to analyse, in the window's order; false (message given) when a PATH
    // cannot be reached.
    bool Gather(const TCliOptions &options, std::vector<std::string> &paths);
    // Builds the records of the paths, in their order, on every core.
    std::vector<TAnalysis> Analyse(const std::vector<std::string> &paths);
    // One file's line: old and new path (new empty for none), outcome word, reason if any.
    void Report(const std::string &oldPath, const std::string &newPath, const char *outcome,
                const std::string &reason, bool json);
    void ShowProgress(const char *what, int position, int total);
    int UsageError(const std::string &message);

    TFileOps &FileOps;
    std::ostream &Out;
    std::ostream &Err;
    bool Progress;
};
