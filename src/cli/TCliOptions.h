// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/TFolderPattern.h"
#include "model/TNameDate.h"
#include "model/TNameTemplate.h"
#include "model/TTimeShiftTable.h"

#include <string>
#include <vector>

// The command line of quillmark-cli, parsed. The naming and saving options mirror the
// window's: the date pattern (one of the seven, or none), the prefix, what a photo without a
// shooting date gets (its own name, its file date, or the date in its file name), the time
// shifts of the cameras, a folder to copy into and the date folders to sort into.
class TCliOptions {
public:
    enum class TAction { Rename, Undo, Help, Version };

    // Parses the arguments after the program name. False on bad usage, with Error saying why.
    bool Parse(const std::vector<std::string> &arguments);

    static std::string HelpText();
    // What --version prints, as GNU programs print it: name and version, the copyright, the
    // licence (GPLv3+) and the no-warranty lines.
    static std::string VersionText();

    TAction Action = TAction::Rename;
    std::string DatePattern = "YYYYMMDD.HHMMSS"; // empty: no pattern
    TNameTemplate Template;                      // --template
    bool HasTemplate = false;                    // the template names, not the date pattern
    bool PatternGiven = false;                   // -p was given
    std::string Prefix;
    TNoExifChoice WithoutDate = TNoExifChoice::ncKeepName;
    TTimeShiftTable Shifts;
    std::string CopyTo; // empty: rename in place
    TFolderPattern Folders;
    bool Recursive = false;
    bool Hidden = false;    // --hidden: -r enters hidden folders too
    bool Companions = true; // --no-companions: each photo travels alone
    bool Videos = true;     // --no-videos: take photos only
    bool DryRun = false;
    bool Json = false;
    std::string JournalPath; // --journal: where the rename writes its journal
    std::string UndoPath;    // --undo: the journal to undo
    std::vector<std::string> Paths;
    std::string Error;
};
