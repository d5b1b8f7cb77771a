// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliOptions.h"

#include "base/DateTime.h"
#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "base/Version.h"
#include "model/PrefixCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace {

// Why a --prefix is refused, naming the character at fault.
std::string PrefixError(const TPrefixProblem &problem)
{
    using TKind = TPrefixProblem::TKind;
    // Only the Windows message shows the character as it is; a control character would be
    // invisible or upset the terminal, so it is given by its code.
    const std::string character(1, problem.Character);
    switch (problem.Kind) {
    case TKind::Slash:
        return "--prefix must not contain '/'";
    case TKind::Nul:
        return "--prefix must not contain a NUL byte";
    case TKind::Control: {
        char code[8];
        // The cast matters where char is signed: a negative value would widen to int and print as
        // eight hex digits. As unsigned, a tab gives "0x09", and two digits always fit the buffer.
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(problem.Character));
        return std::string("--prefix must not contain the control character ") + code;
    }
    case TKind::WindowsForbidden:
        return "--prefix must not contain '" + character + "' (Windows file systems forbid it)";
    case TKind::TrailingDotOrSpace:
        return problem.Character == ' ' ? "--prefix must not end with a space" : "--prefix must not end with a dot";
    case TKind::None:
        break;
    }
    // Reached for TKind::None. The switch has no default label, so a compiler can warn when a new
    // kind has no message here.
    return {};
}

// Why a --template is refused, naming the field or text at fault and where it starts.
std::string TemplateError(const TTemplateProblem &problem)
{
    const std::string at = " at character " + std::to_string(problem.Position);
    // What Field holds depends on the error: the name of a field, a modifier or the offending
    // text. The messages about braces and empty folders use the position alone, and teEmpty uses
    // neither.
    switch (problem.Error) {
    case TTemplateError::teEmpty:
        return "--template needs a text";
    case TTemplateError::teUnknownField:
        return "--template: unknown field {" + problem.Field + "}" + at + " (see --help)";
    case TTemplateError::teUnclosedBrace:
        return "--template: the brace" + at + " is not closed (write {{ for a brace)";
    case TTemplateError::teStrayBrace:
        return "--template: the '}'" + at + " closes no field (write }} for a brace)";
    case TTemplateError::teUnknownModifier:
        return "--template: unknown modifier '" + problem.Field + "'" + at + " (|lower or |upper)";
    case TTemplateError::teBadWidth:
        return "--template: {" + problem.Field + "}" + at + " takes no such width (only {counter:N}, N 1 to 9)";
    case TTemplateError::teUnsafeText:
        return "--template: '" + problem.Field + "'" + at + " cannot stand in a file or folder name";
    case TTemplateError::teEmptyFolder:
        return "--template: the '/'" + at + " leaves a folder or the name empty";
    case TTemplateError::teNone:
        break;
    }
    return {};
}

// The photo and video extensions, wrapped to lines of at most 80 characters under an indent
// of two.
std::string ExtensionLines()
{
    // One space here and one before each extension below make the indent of two.
    std::string lines = " ";
    std::size_t lineStart = 0;
    for (const std::string &ext : MediaExtensions(true)) {
        // The 1 is the space before the extension. On a line of 75 characters ".jpg" makes 80 and
        // stays; on one of 76 it would make 81 and moves to the next line.
        if (lines.size() - lineStart + 1 + ext.size() > 80) {
            lines += "\n ";
            // The new line is measured from the space just written, so the newline character does
            // not count towards its width.
            lineStart = lines.size() - 1;
        }
        lines += ' ' + ext;
    }
    return lines + "\n";
}

} // namespace

// The scanned extensions come from the extension table by way of ExtensionLines, so that list
// follows the table by itself. The date patterns and the video extensions beside --no-videos are
// written out by hand: a change to DatePatterns or to the table's videos has to be made here as
// well.
std::string TCliOptions::HelpText()
{
    return "Usage: quillmark-cli [OPTION]... PATH...\n"
           "       quillmark-cli --undo JOURNAL\n"
           "Rename photos after their EXIF shooting date, and videos after theirs, as the\n"
           "Quillmark window does. A PATH is a photo, a video or a folder; folders are\n"
           "scanned for the files whose extension, in any letter case, is one of:\n"
           + ExtensionLines()
           + "\n"
             "  -p, --pattern PATTERN    date pattern: YYYYMMDD.HHMMSS (default), YYYYMMDD_HHMMSS,\n"
             "                           YYYYMMDD_HH, YYYYMMDD.HH, YYYYMMDD, YYYYMM, YYYY, or none\n"
             "                           (every file is named after the prefix alone: none\n"
             "                           needs a --prefix)\n"
             "      --template TEXT      name the files after TEXT instead of a date pattern;\n"
             "                           fields in braces: {YYYY} {YY} {MM} {DD} {hh} {mm} {ss}\n"
             "                           {ms} (the date), {name} {folder} (the file's own),\n"
             "                           {make} {model} {lens} {iso} (EXIF), {counter} or\n"
             "                           {counter:N} (place by shooting time, N digits);\n"
             "                           {make|lower} {model|upper} change the case,\n"
             "                           {lens,none} gives 'none' for an empty value, {{ and }}\n"
             "                           are braces, and '/' makes folders, e.g.\n"
             "                           '{YYYY}/{MM}/{YYYY}{MM}{DD}_{hh}{mm}{ss}{ms}' or\n"
             "                           '{model,camera}_{counter:4}'\n"
             "      --prefix TEXT        put TEXT before every date-based name; TEXT must not\n"
             "                           hold '/', control characters or \\ : * ? \" < > |, nor\n"
             "                           end with a dot or a space\n"
             "      --without-date WHAT  photos without a shooting date: keep (their name, the\n"
             "                           default), file-date (named after the file's date) or\n"
             "                           name (the date in the file name, such as\n"
             "                           IMG_20190102_030405 or IMG-20190102-WA0003, else the\n"
             "                           file's date)\n"
             "      --shift [MAKE MODEL=]+-[D ]HH:MM[:SS]\n"
             "                           add this to the shooting dates before naming (the files\n"
             "                           are not changed): of every photo, or of the photos of\n"
             "                           one camera, named by its EXIF make and model with a\n"
             "                           space between (case does not matter); a camera's own\n"
             "                           shift replaces the one for all; repeatable, e.g.\n"
             "                           --shift -1:00 --shift 'Canon Canon EOS 5D=+1 02:00'\n"
             "  -c, --copy-to FOLDER     copy the photos into FOLDER under their new names\n"
             "                           instead of renaming them in place\n"
             "      --folders PATTERN    put each photo into date folders, made where missing\n"
             "                           under the folder it is in (or the --copy-to FOLDER):\n"
             "                           PATTERN holds YYYY, MM, DD, '-' and '/', e.g. YYYY/MM,\n"
             "                           YYYY/MM/DD or YYYY/YYYY-MM-DD\n"
             "      --companions         rename the files that share a photo's stem with it\n"
             "                           (the default): a RAW and a JPEG of one shot, the\n"
             "                           .xmp, .thm and .aae sidecars and a live photo's\n"
             "                           .mov or .mp4 take one new name together, or none\n"
             "      --no-companions      rename each photo alone and leave the sidecars\n"
             "  -r, --recursive          include the subfolders of folder PATHs (links to\n"
             "                           folders are not followed, hidden folders are left)\n"
             "      --hidden             with -r, include the hidden subfolders too\n"
             "      --no-videos          take photos only: leave the videos (.mov .mp4 .m4v\n"
             "                           .3gp .3g2) alone\n"
             "  -n, --dry-run            show the new names, change nothing\n"
             "      --json               one JSON object per file (old, new, outcome, and for a\n"
             "                           listed file kind, date_source and shift; for a video\n"
             "                           named by its shooting date, date_origin; for a group\n"
             "                           its members, each with old and new) on stdout\n"
             "      --journal FILE       record each rename or copy in FILE (a new file) as it\n"
             "                           happens, for --undo\n"
             "      --undo FILE          undo the renames and copies recorded in FILE\n"
             "  -h, --help               show this help and exit\n"
             "  -V, --version            show the version and exit\n"
             "\n"
             "Existing files are never replaced. Names that repeat get a counter, e.g. (0002).\n"
             "'--' ends the options: every argument after it is a PATH, even one that\n"
             "begins with '-'.\n"
             "Exit status: 0 every file done or left alone, 1 some failed, 2 bad usage or an\n"
             "unreadable argument.\n";
}

std::string TCliOptions::VersionText()
{
    return "quillmark-cli (Quillmark) " + VersionNumber()
           + "\n"
             "Copyright (C) 2026 Arvenhold\n"
             "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Reads the arguments in one pass, filling the fields as it goes, and then checks the combinations
// that no single option can judge. On false, Error holds the message and the fields may be partly
// filled. Nothing is reset at the start, and Paths is appended to, so every command line needs a
// fresh object.
bool TCliOptions::Parse(const std::vector<std::string> &arguments)
{
    bool optionsEnded = false;
    // The options that take one value: given twice, which one was meant is not known.
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" and an empty argument are taken as paths, as is everything after "--", a
        // second "--" included.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            Paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        // "--name=value" or "--name value", and "-x value".
        std::string name = argument;
        std::optional<std::string> inlineValue;
        // Only long options are split, and at the first "=", so that a value may hold more of
        // them: "--shift=A B=+1:00" becomes the name "--shift" and the value "A B=+1:00". A short
        // option stays whole, which makes "-p=YYYY" an unknown option.
        if (argument.rfind("--", 0) == 0) {
            const std::size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                name = argument.substr(0, equals);
                inlineValue = argument.substr(equals + 1);
            }
        }
        // Fetches the option's value: the text after "=" if there was one, even an empty one, or
        // else the next argument. Taking the next argument moves the loop's own i, so that it is
        // not read again as a path or option. It is taken whatever it looks like: "--prefix -n"
        // sets the prefix to "-n".
        const auto value = [&](std::string &into) {
            if (inlineValue) {
                into = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                Error = "option '" + name + "' needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        // Sets a switch to true and refuses a value, as in "--json=1". It can never set one to
        // false, so the options that turn something off go through a local variable.
        const auto flag = [&](bool &into) {
            if (inlineValue) {
                Error = "option '" + name + "' takes no value";
                return false;
            }
            into = true;
            return true;
        };

        // Brings both spellings to one name, so that "-p YYYY --pattern YYYYMM" counts as the same
        // option twice. --shift is left out because it may be repeated, once for each camera.
        static const std::map<std::string, std::string> single = {
            {"-p", "--pattern"},        {"--pattern", "--pattern"}, {"--prefix", "--prefix"},
            {"-c", "--copy-to"},        {"--copy-to", "--copy-to"}, {"--folders", "--folders"},
            {"--journal", "--journal"}, {"--undo", "--undo"},       {"--without-date", "--without-date"}};
        // The insertion reports false when the name is already in the set. This comes before the
        // value is read, so a repeated option is reported as such even when its value is missing.
        if (const auto once = single.find(name); once != single.end() && !given.insert(once->second).second) {
            Error = "option '" + once->second + "' given twice";
            return false;
        }

        bool ok = true;
        // Help and version return at once: later arguments are not read and the checks after the
        // loop do not run, so neither needs a PATH. A mistake in an earlier argument still wins,
        // because it has ended the parse before this point.
        if (name == "-h" || name == "--help") {
            Action = TAction::Help;
            return true;
        } else if (name == "-V" || name == "--version") {
            Action = TAction::Version;
            return true;
        } else if (name == "-p" || name == "--pattern") {
            std::string pattern;
            ok = value(pattern);
            // Kept apart from DatePattern, whose content cannot tell a default from the same
            // pattern given by hand. The check against --template needs to know that -p was used.
            PatternGiven = true;
            if (ok) {
                const auto &known = DatePatterns();
                const auto found = std::find_if(known.begin(), known.end(), [&](const std::string &candidate) {
                    return SameTextBlind(candidate, pattern);
                });
                if (found != known.end()) {
                    // Stores the list's spelling and not the user's, so "yyyymm" is kept as
                    // "YYYYMM" and later code can compare patterns exactly.
                    DatePattern = *found;
                } else if (SameTextBlind(pattern, "none")) {
                    // An empty DatePattern is how "none" is kept; the check after the loop then
                    // asks for a prefix, unless a template names the files.
                    DatePattern.clear();
                } else {
                    Error = "unknown date pattern '" + pattern + "' (see --help)";
                    ok = false;
                }
            }
        } else if (name == "--template") {
            std::string text;
            ok = value(text);
            if (ok) {
                if (const TTemplateProblem problem = TNameTemplate::Parse(text, Template); !problem.Ok()) {
                    Error = TemplateError(problem);
                    ok = false;
                }
                // Set only once the template has parsed. From then on it lifts the need for a
                // prefix under "-p none" and makes -p an error.
                HasTemplate = ok;
            }
        } else if (name == "--prefix") {
            // Only stored here. CheckPrefix judges the text after the loop, and an undo returns
            // before that check.
            ok = value(Prefix);
        } else if (name == "--without-date") {
            std::string choice;
            ok = value(choice);
            // These words must match exactly, unlike the date patterns: "Keep" is refused. An
            // empty value matches none of them and gets the same message.
            if (ok && choice == "keep") {
                WithoutDate = TNoExifChoice::ncKeepName;
            } else if (ok && choice == "file-date") {
                WithoutDate = TNoExifChoice::ncFileDate;
            } else if (ok && choice == "name") {
                WithoutDate = TNoExifChoice::ncFileName;
            } else if (ok) {
                Error = "--without-date takes 'keep', 'file-date' or 'name', not '" + choice + "'";
                ok = false;
            }
        } else if (name == "--shift") {
            std::string shift;
            ok = value(shift);
            // The shift itself holds no "=": a camera's name is all before the last one.
            const std::size_t equals = shift.rfind('=');
            std::int64_t seconds = 0;
            // When the value was missing, ok is already false and all three branches are passed
            // over, which keeps the message that value() has set.
            if (ok
                && !TTimeShiftTable::TryParse(equals == std::string::npos ? shift : shift.substr(equals + 1),
                                              seconds)) {
                Error = "--shift takes [MAKE MODEL=]+-[D ]HH:MM[:SS], not '" + shift + "'";
                ok = false;
            } else if (ok && equals == std::string::npos) {
                Shifts.SetForAll(seconds);
            } else if (ok) {
                // With "A B=+1 02:00" the camera is "A B" and the shift "+1 02:00". As the last
                // "=" divides them, a camera name may contain one itself: "A=B C=+1:00" is for
                // "A=B C".
                Shifts.SetForCamera(shift.substr(0, equals), seconds);
            }
        } else if (name == "-c" || name == "--copy-to") {
            ok = value(CopyTo);
            // The checks after the loop read an empty CopyTo as an option not given, so an empty
            // value, as from "--copy-to=", has to be refused here or it would pass unnoticed.
            if (ok && CopyTo.empty()) {
                Error = "--copy-to needs a folder";
                ok = false;
            }
        } else if (name == "--folders") {
            std::string pattern;
            ok = value(pattern);
            // An empty value is an error too, although the empty pattern is the default: Parse
            // accepts only text with a date field in it. To have no date folders, the option is
            // left out.
            if (ok && !TFolderPattern::Parse(pattern, Folders)) {
                Error = "--folders takes YYYY, MM, DD, '-' and '/', such as YYYY/MM, not '" + pattern + "'";
                ok = false;
            }
        } else if (name == "--journal") {
            ok = value(JournalPath);
            // Refused for the same reason as an empty --copy-to: later on, an empty path means
            // that no journal was asked for.
            if (ok && JournalPath.empty()) {
                Error = "--journal needs a file";
                ok = false;
            }
        } else if (name == "--undo") {
            ok = value(UndoPath);
        } else if (name == "--companions" || name == "--no-companions") {
            // This local hides the set of the same name outside. It serves only to let flag()
            // refuse a value; the spelling of the option decides what Companions becomes, and when
            // both spellings are given the last one counts.
            bool given = false;
            ok = flag(given);
            Companions = name == "--companions";
        } else if (name == "-r" || name == "--recursive") {
            ok = flag(Recursive);
        } else if (name == "--hidden") {
            ok = flag(Hidden);
        } else if (name == "--no-videos") {
            // Read the other way round: the option being present is what turns Videos off.
            bool photosOnly = false;
            ok = flag(photosOnly);
            Videos = !photosOnly;
        } else if (name == "-n" || name == "--dry-run") {
            ok = flag(DryRun);
        } else if (name == "--json") {
            ok = flag(Json);
        } else {
            // Shows the argument as typed, with any "=value", where the other messages give the
            // option's name alone.
            Error = "unknown option '" + argument + "'";
            ok = false;
        }
        // The first mistake ends the parse, so Error is not overwritten by a later one.
        if (!ok)
            return false;
    }

    // Options may come in any order, so combinations are judged only now. Undo goes first because
    // it needs no PATH, which the next check demands of everything else. Only the options named in
    // the message are refused beside it; others, such as --json, are let through.
    if (!UndoPath.empty()) {
        if (!Paths.empty() || !JournalPath.empty() || !CopyTo.empty() || DryRun) {
            Error = "--undo takes a journal and no PATH, --journal, --copy-to or --dry-run";
            return false;
        }
        Action = TAction::Undo;
        return true;
    }
    if (Paths.empty()) {
        Error = "no PATH given";
        return false;
    }
    if (const TPrefixProblem problem = CheckPrefix(Prefix); !problem.Ok()) {
        Error = PrefixError(problem);
        return false;
    }
    // Goes by PatternGiven, so even "-p none" beside a template is refused, although it leaves
    // DatePattern empty.
    if (HasTemplate && PatternGiven) {
        Error = "--template and -p name the files each their own way: give one of them";
        return false;
    }
    // With no template, no date pattern and no prefix there would be nothing to build a name from.
    // The prefix may stand before or after -p on the command line, which is why this waits for the
    // end of the loop.
    if (!HasTemplate && DatePattern.empty() && Prefix.empty()) {
        Error = "-p none names every file after the prefix alone: give a --prefix";
        return false;
    }
    if (DryRun && !JournalPath.empty()) {
        Error = "--dry-run changes nothing, so it writes no --journal";
        return false;
    }
    return true;
}
