// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/PhotoExtensions.h"
#include "cli/TCliProgram.h"

#include "cli/TOutputText.h"

#include "core/TRecordBuilder.h"
#include "core/TRenameBatch.h"
#include "platform/DirectoryScanner.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <cstring>
#include <functional>
#include <ostream>
#include <string_view>

#include <sys/stat.h>

namespace {

// The path as given, without "." parts and doubled slashes, so that the output shows the
// paths the way the user wrote them. ".." stays: after a symbolic link it does not lead back
// where the text suggests.
std::string CleanPath(const std::string &path)
{
    std::string result = path.starts_with('/') ? "/" : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!result.empty() && result.back() != '/')
                result += '/';
            result += part;
        }
        start = end + 1;
    }
    return result.empty() ? "." : result;
}

std::string SystemText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

// Per failure reason, in the order of TFailReason: the stable word of --json, and the English
// text where it says more than the system's message (none: the system's message, or the word
// when there is no errno).
struct TReasonTexts {
    TFailReason Reason;
    const char *Word;
    const char *Text;
};

constexpr TReasonTexts ReasonTexts[] = {
    {TFailReason::frNone, "", nullptr},
    {TFailReason::frTargetExists, "target-exists", "target exists"},
    {TFailReason::frChangedSinceAnalysis, "changed-since-analysis", "the file changed since it was analysed"},
    {TFailReason::frCopyChanged, "copy-changed", "the copy changed after the run; kept"},
    {TFailReason::frSourceMissing, "source-missing", "its source is gone or changed; the copy is kept"},
    {TFailReason::frUnreadable, "unreadable", "cannot read this photo"},
    {TFailReason::frNoFileDate, "no-file-date", "no shooting date, and its file date lies outside 1980-2107"},
    {TFailReason::frFolderBlocked, "folder-blocked", "a file or link is where its date folder must go"},
    {TFailReason::frPermissionDenied, "permission-denied", nullptr},
    {TFailReason::frReadOnlyFileSystem, "read-only-file-system", nullptr},
    {TFailReason::frNoSpace, "no-space", nullptr},
    {TFailReason::frNotFound, "not-found", nullptr},
    {TFailReason::frNameTooLong, "name-too-long", nullptr},
    {TFailReason::frOtherDevice, "other-device", nullptr},
    {TFailReason::frSystemError, "system-error", nullptr},
    {TFailReason::frCompanionTaken, "companion-taken", "a companion file's new name is taken; the group was left"},
    {TFailReason::frCompanionFailed, "companion-failed", "a companion file could not follow; the group went back"},
};

// Looked up by the reason's value: every reason has its row, in its place.
static_assert(std::size(ReasonTexts) == static_cast<std::size_t>(TFailReason::frCompanionFailed) + 1);
static_assert([] {
    for (std::size_t i = 0; i < std::size(ReasonTexts); ++i)
        if (static_cast<std::size_t>(ReasonTexts[i].Reason) != i)
            return false;
    return true;
}());

} // namespace

TCliProgram::TCliProgram(TFileOps &fileOps, std::ostream &out, std::ostream &err, bool progress)
    : FileOps(fileOps), Out(out), Err(err), Progress(progress)
{
}

TCliProgram::~TCliProgram() = default;

const char *TCliProgram::ReasonWord(TFailReason reason)
{
    return ReasonTexts[static_cast<std::size_t>(reason)].Word;
}

const char *TCliProgram::DateSourceWord(TDateSource source)
{
    switch (source) {
    case TDateSource::dsExif:
        return "exif";
    case TDateSource::dsFileName:
        return "file-name";
    case TDateSource::dsFileDate:
        return "file-date";
    case TDateSource::dsNone:
        break;
    }
    return nullptr;
}

const char *TCliProgram::DateOriginWord(TShotDateOrigin origin)
{
    switch (origin) {
    case TShotDateOrigin::soMovieKeys:
        return "quicktime-creationdate";
    case TShotDateOrigin::soMovieUserData:
        return "user-data-date";
    case TShotDateOrigin::soMovieHeader:
        return "movie-header-utc";
    case TShotDateOrigin::soExif:
        break;
    }
    return "exif";
}

std::string TCliProgram::FailureText(const TFailure &failure)
{
    const char *text = ReasonTexts[static_cast<std::size_t>(failure.Reason)].Text;
    if (text)
        return text;
    return failure.Error != 0 ? SystemText(failure.Error) : std::string(ReasonWord(failure.Reason));
}

int TCliProgram::Main(const std::vector<std::string> &arguments)
{
    TCliOptions options;
    if (!options.Parse(arguments)) {
        Err << "quillmark-cli: " << options.Error << "\nTry 'quillmark-cli --help' for more information.\n";
        return ecUsage;
    }
    return Run(options);
}

int TCliProgram::Run(const TCliOptions &options)
{
    switch (options.Action) {
    case TCliOptions::TAction::Help:
        Out << TCliOptions::HelpText();
        return ecSuccess;
    case TCliOptions::TAction::Version:
        Out << TCliOptions::VersionText();
        return ecSuccess;
    case TCliOptions::TAction::Undo:
        return Undo(options);
    case TCliOptions::TAction::Rename:
        break;
    }
    return Rename(options);
}

int TCliProgram::UsageError(const std::string &message)
{
    Err << "quillmark-cli: " << message << "\n";
    return ecUsage;
}

void TCliProgram::ShowProgress(const char *what, int position, int total)
{
    // A line rewritten in place, often enough to move and rarely enough to cost nothing.
    if (!Progress || (position % 256 != 0 && position != total))
        return;
    Err << "\r" << what << " " << position << "/" << total << (position == total ? "\r\033[K" : "") << std::flush;
}

void TCliProgram::Report(const std::string &oldPath, const std::string &newPath, const char *outcome,
                         const TFailure &failure, bool json, const TNameDate *date, bool placeholder,
                         const TPlanStep *step)
{
    if (json) {
        Out << "{";
        JsonPaths(oldPath, newPath);
        Out << ",\"outcome\":\"" << outcome << "\"";
        if (placeholder)
            Out << ",\"placeholder\":true";
        if (failure.Failed()) {
            Out << ",\"reason\":\"" << ReasonWord(failure.Reason) << "\"";
            if (failure.Error != 0)
                Out << ",\"message\":" << JsonString(SystemText(failure.Error));
        }
        const TFileInfo *record = step ? step->Record : nullptr;
        const std::vector<TPlanMember> *members = step ? &step->Members : nullptr;
        if (record)
            Out << ",\"kind\":\"" << (record->Kind == TMediaKind::mkVideo ? "video" : "photo") << "\"";
        if (date) {
            const char *source = DateSourceWord(date->Source);
            Out << ",\"date_source\":" << (source ? JsonString(source) : "null")
                << ",\"shift\":" << (date->Shift != 0 ? JsonString(TTimeShiftTable::Format(date->Shift)) : "null");
            if (date->DateOnly)
                Out << ",\"date_only\":true";
            if (date->Suspicious)
                Out << ",\"suspicious\":true";
            if (record && record->Kind == TMediaKind::mkVideo && date->Source == TDateSource::dsExif)
                Out << ",\"date_origin\":\"" << DateOriginWord(record->DateOrigin) << "\"";
        }
        if (members && !members->empty()) {
            Out << ",\"members\":[";
            for (std::size_t i = 0; i < members->size(); ++i) {
                Out << (i == 0 ? "{" : ",{");
                JsonPaths((*members)[i].Source, (*members)[i].Target);
                Out << "}";
            }
            Out << "]";
        }
        Out << "}\n";
        return;
    }
    // Built in one text kept from line to line, and written at once.
    std::string &line = Line;
    line.clear();
    AppendShownName(line, oldPath);
    if (!newPath.empty() && newPath != oldPath) {
        line += " -> ";
        AppendShownName(line, newPath);
    }
    if (std::strcmp(outcome, "ignored") == 0) {
        line += " (unchanged)";
    } else if (std::strcmp(outcome, "already-there") == 0) {
        line += " (already there: the same file, left as it is)";
    } else if (std::strcmp(outcome, "link-skipped") == 0) {
        line += " (a symbolic link: left alone)";
    } else if (std::strcmp(outcome, "removed") == 0) {
        line += " (copy removed)";
    } else if (failure.Failed()) {
        line.append(" (").append(outcome).append(": ").append(FailureText(failure)).append(")");
    }
    line += '\n';
    // The members of a group under their photo, each with the name it gets (or would have).
    if (step)
        for (const TPlanMember &member : step->Members) {
            line += "  + ";
            AppendShownName(line, member.Source);
            line += " -> ";
            AppendShownName(line, member.Target);
            line += '\n';
        }
    Out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void TCliProgram::JsonPaths(const std::string &oldPath, const std::string &newPath)
{
    // A name that is not UTF-8 cannot be given back by a JSON string: its bytes go beside it
    // in Base64.
    Out << "\"old\":" << JsonString(oldPath);
    if (!IsValidUtf8(oldPath))
        Out << ",\"old_bytes\":\"" << Base64(oldPath) << "\"";
    Out << ",\"new\":" << (newPath.empty() ? "null" : JsonString(newPath));
    if (!IsValidUtf8(newPath))
        Out << ",\"new_bytes\":\"" << Base64(newPath) << "\"";
}

bool TCliProgram::Gather(const TCliOptions &options, std::vector<std::string> &paths, int &unreadable)
{
    // The plan that follows looks for sidecars in the folders the scan has just read.
    std::function<void(const std::string &, const std::vector<TDirectoryScanner::TListedEntry> &)> listed;
    if (options.Companions)
        listed = [this](const std::string &folder, const std::vector<TDirectoryScanner::TListedEntry> &entries) {
            Batch->OfferListing(folder, entries);
        };
    // A folder or file the scan cannot read is said and counted, never passed over.
    TDirectoryScanner scanner(MediaExtensions(options.Videos), options.Recursive,
                              {nullptr, nullptr, nullptr,
                               [&](const std::string &path, int error) {
                                   ++unreadable;
                                   Report(path, "", "error", TFailure::FromErrno(error), options.Json);
                               },
                               [&](const std::string &path) { Report(path, "", "link-skipped", {}, options.Json); },
                               listed});
    scanner.SetIncludeHidden(options.Hidden);
    for (const std::string &argument : options.Paths) {
        struct stat st {};
        if (::stat(argument.c_str(), &st) != 0) {
            UsageError("cannot access '" + argument + "': " + SystemText(errno));
            return false;
        }
        const std::string path = CleanPath(argument);
        if (S_ISDIR(st.st_mode)) {
            scanner.Scan(TDirectoryScanner::FolderText(path), paths);
        } else if (!options.Videos && MediaKindOf(ExtensionOf(path)) == TMediaKind::mkVideo) {
            Report(path, "", "ignored", {}, options.Json);
        } else {
            paths.push_back(path);
        }
    }
    return true;
}

int TCliProgram::Rename(const TCliOptions &options)
{
    std::string saveDir;
    if (!options.CopyTo.empty()) {
        struct stat st {};
        if (::stat(options.CopyTo.c_str(), &st) != 0)
            return UsageError("cannot copy into '" + options.CopyTo + "': " + SystemText(errno));
        if (!S_ISDIR(st.st_mode))
            return UsageError("cannot copy into '" + options.CopyTo + "': not a folder");
        saveDir = TDirectoryScanner::FolderText(CleanPath(options.CopyTo));
    }
    std::vector<std::string> &paths = Paths;
    paths.clear();
    int unreadable = 0;
    Batch = std::make_unique<TRenameBatch>(FileOps);
    TRenameBatch &batch = *Batch;
    if (!Gather(options, paths, unreadable))
        return ecUsage;

    batch.SetSingleRun(true);
    batch.SetCompanions(options.Companions);
    if (!options.JournalPath.empty()) {
        const TFailure failure = batch.StartJournal(options.JournalPath, false);
        if (failure.Failed())
            return UsageError("cannot create the journal " + options.JournalPath + ": " + FailureText(failure));
    }
    TFileInfoList &list = batch.List();
    list.SetDatePattern(options.DatePattern);
    if (options.HasTemplate)
        list.SetTemplate(options.Template);
    list.SetPrefix(options.Prefix);
    list.SetNoExifChoice(options.WithoutDate);
    list.SetTimeShifts(options.Shifts);
    list.SetSaveDir(saveDir);
    list.SetFolderPattern(options.Folders);
    // Room for every path at once: the list and its index grow by no rehash on the way.
    list.BeginAdding(paths.size());

    // Listed in the paths' order while the other cores still analyse the paths after them;
    // without the texts only the window shows, and without the head hashes only a journal
    // keeps.
    TRenameBatch::AnalyseInOrder(
        paths, [this](int done, int total) { ShowProgress("analysing", done, total); },
        [&](std::size_t i, TRenameBatch::TAnalysis &result) {
            // A file named twice (two arguments, a folder and a photo in it, a folder and a
            // link to it) is listed once, and said once: the batch compares the files
            // themselves.
            if (result.Record) {
                batch.Add(std::move(result.Record));
            } else if (result.Outcome < 0) {
                ++unreadable;
                Report(paths[i], "", "error", TFailure::Of(TFailReason::frUnreadable), options.Json);
            } else {
                Report(paths[i], "", "ignored", {}, options.Json);
            }
        },
        [&options](TRecordBuilder &builder) {
            builder.SetShownTexts(false);
            builder.SetHeadHashes(!options.JournalPath.empty());
        });

    list.EndAdding();
    // The plan's steps are made a part at a time, each part over the one before, as the run
    // or the dry run reaches them: no whole plan beside the list.
    TPlanMaker maker = batch.StartPlan();
    while (!maker.GiveNames(static_cast<std::size_t>(list.Count()) + 1))
        continue;
    // Taken before the run: a date read from a file name is gone from the name once renamed.
    // The steps come in list order.
    std::vector<TNameDate> dates;
    dates.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        dates.push_back(list.DateOf(*list.Item(i)));
    if (options.DryRun) {
        // A step the plan refuses is reported as the run would report it: failed, with why.
        int refused = 0;
        constexpr std::size_t kPart = 1024;
        TRunPlan part;
        for (std::size_t i = 0; i < maker.StepCount(); ++i) {
            if (i % kPart == 0)
                maker.StepsOf(i, std::min(maker.StepCount(), i + kPart), part);
            const TPlanStep &step = part[i % kPart];
            const bool refuse = step.Operation == TPlanOperation::poRefuse;
            refused += refuse ? 1 : 0;
            const bool link = step.Operation == TPlanOperation::poSkipLink;
            Report(step.Source, link ? std::string() : step.Target,
                   refuse                                             ? "failed"
                   : link                                             ? "link-skipped"
                   : step.Operation == TPlanOperation::poLeaveAlone   ? "ignored"
                   : step.Operation == TPlanOperation::poAlreadyThere ? "already-there"
                                                                      : "planned",
                   step.Refusal, options.Json, &dates[i], false, &step);
        }
        return unreadable + refused > 0 ? ecSomeFailed : ecSuccess;
    }

    // Without a journal file nobody reads the renamed files' size and time: skip the call.
    FileOps.SetReadBackRenamed(!options.JournalPath.empty());
    const TRunResult result = batch.Perform(
        maker, {nullptr, nullptr, [&](const TPlanStep &step, const TStepResult &stepResult, int position, int total) {
                    static const char *const words[] = {"renamed", "copied",        "ignored",
                                                        "failed",  "already-there", "link-skipped"};
                    const bool link = stepResult.Outcome == TStepOutcome::soLinkSkipped;
                    Report(step.Source, link ? std::string() : step.Target, words[static_cast<int>(stepResult.Outcome)],
                           stepResult.Failure, options.Json, &dates[static_cast<std::size_t>(position - 1)],
                           stepResult.Placeholder, &step);
                    ShowProgress(saveDir.empty() ? "renaming" : "copying", position, total);
                }});
    // Where the file system could not rename without replacing, each new name was guarded by a
    // placeholder the run made first: said once per folder.
    for (const std::string &folder : result.PlaceholderFolders)
        Err << "quillmark-cli: " << ShownName(folder)
            << ": this file system cannot rename without replacing; a placeholder guards each new name\n";
    if (result.JournalFailure.Failed())
        Err << "quillmark-cli: cannot write the journal " << options.JournalPath << ": "
            << FailureText(result.JournalFailure) << "; stopped\n";
    (options.Json ? Err : Out) << result.Total << " files: " << result.Succeeded
                               << (saveDir.empty() ? " renamed, " : " copied, ") << result.Ignored << " left alone, "
                               << result.Failed << " failed.\n";
    return result.Failed > 0 || unreadable > 0 || result.JournalFailure.Failed() ? ecSomeFailed : ecSuccess;
}

int TCliProgram::Undo(const TCliOptions &options)
{
    TRenameBatch batch(FileOps);
    int damagedLine = 0;
    const TFailure failure = batch.LoadJournal(options.UndoPath, damagedLine);
    if (failure.Failed()) {
        const std::string why = failure.Error != 0                            ? FailureText(failure)
                                : damagedLine == TJournalFile::NotRegularFile ? std::string("not a regular file")
                                : damagedLine > 0 ? "line " + std::to_string(damagedLine) + " is not a journal line"
                                                  : std::string("not a journal");
        return UsageError("cannot undo: " + options.UndoPath + ": " + why);
    }

    const TUndoResult result = batch.Undo(
        {nullptr, nullptr,
         [&](const TRunJournalEntry &entry, TFileInfo *, const TFailure &stepFailure, int position, int total) {
             const bool copy = entry.Operation == TRunOperation::roCopy;
             if (stepFailure.Failed())
                 Report(entry.NewPath, entry.OldPath, "failed", stepFailure, options.Json);
             else
                 Report(entry.NewPath, copy ? "" : entry.OldPath, copy ? "removed" : "restored", {}, options.Json);
             ShowProgress("undoing", position, total);
         }});
    if (result.MarkFailure.Failed())
        Err << "quillmark-cli: cannot mark the journal " << options.UndoPath << ": " << FailureText(result.MarkFailure)
            << "\n";
    (options.Json ? Err : Out) << result.Total << " operations: " << result.Succeeded << " undone, " << result.Failed
                               << " failed.\n";
    if (result.Reattached > 0)
        (options.Json ? Err : Out) << result.Reattached
                                   << " of them on media re-attached since the run, known again by size, time and "
                                      "content.\n";
    return result.Failed > 0 ? ecSomeFailed : ecSuccess;
}
