// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TCliProgram.h"

#include "cli/TJournalFile.h"
#include "model/TFileInfoList.h"
#include "model/TRenameRun.h"
#include "model/TUndoRun.h"
#include "model/TextCompare.h"
#include "platform/DirectoryScanner.h"
#include "platform/FileOps.h"
#include "platform/Version.h"
#include "worker/TRecordBuilder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>
#include <thread>
#include <unordered_set>

#include <sys/stat.h>

namespace {

std::string JsonText(const std::string &text)
{
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// The path as given, without "." parts and doubled slashes, so that the usual spellings of
// one file meet in the duplicate check and the output shows the paths the way the user wrote
// them. ".." stays: after a symbolic link it does not lead back where the text suggests.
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

} // namespace

TCliProgram::TCliProgram(TFileOps &fileOps, std::ostream &out, std::ostream &err, bool progress)
    : FileOps(fileOps), Out(out), Err(err), Progress(progress)
{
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
                         const std::string &reason, bool json)
{
    if (json) {
        Out << "{\"old\":" << JsonText(oldPath) << ",\"new\":" << (newPath.empty() ? "null" : JsonText(newPath))
            << ",\"outcome\":\"" << outcome << "\"";
        if (!reason.empty())
            Out << ",\"reason\":" << JsonText(reason);
        Out << "}\n";
        return;
    }
    Out << oldPath;
    if (!newPath.empty() && newPath != oldPath)
        Out << " -> " << newPath;
    if (std::strcmp(outcome, "ignored") == 0)
        Out << " (unchanged)";
    else if (!reason.empty())
        Out << " (" << outcome << ": " << reason << ")";
    Out << "\n";
}

bool TCliProgram::Gather(const TCliOptions &options, std::vector<std::string> &paths)
{
    TDirectoryScanner scanner(TDirectoryScanner::JpegExtensions(), options.Recursive, {});
    for (const std::string &argument : options.Paths) {
        struct stat st {};
        if (::stat(argument.c_str(), &st) != 0) {
            UsageError("cannot access '" + argument + "': " + std::strerror(errno));
            return false;
        }
        const std::string path = CleanPath(argument);
        if (S_ISDIR(st.st_mode)) {
            std::vector<std::string> found;
            scanner.Scan(TDirectoryScanner::FolderText(path), found);
            paths.insert(paths.end(), found.begin(), found.end());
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
            return UsageError("cannot copy into '" + options.CopyTo + "': " + std::strerror(errno));
        if (!S_ISDIR(st.st_mode))
            return UsageError("cannot copy into '" + options.CopyTo + "': not a folder");
        saveDir = TDirectoryScanner::FolderText(CleanPath(options.CopyTo));
    }
    std::vector<std::string> paths;
    if (!Gather(options, paths))
        return ecUsage;
    TJournalFile journal;
    std::string journalError;
    if (!options.JournalPath.empty() && !journal.Create(options.JournalPath, journalError))
        return UsageError("cannot create the journal " + journalError);

    TFileInfoList list;
    list.SetDatePattern(options.DatePattern);
    list.SetPrefix(options.Prefix);
    list.SetUseFileDate(options.UseFileDate);
    list.SetSaveDir(saveDir);

    // A path named twice (two arguments, or a folder and a photo in it) is listed once, as
    // the window's duplicate check does it: the letters a-z without regard to case.
    std::unordered_set<std::string> listed;
    std::vector<std::string> unique;
    unique.reserve(paths.size());
    for (std::string &path : paths)
        if (listed.insert(UpperCaseAscii(path)).second)
            unique.push_back(std::move(path));

    // The analysis, as the worker does it, on every core: files are independent of each
    // other, and each result keeps its path's place, so the list order is the scan's.
    std::vector<TAnalysis> analysed = Analyse(unique);
    int unreadable = 0;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        TAnalysis &result = analysed[i];
        if (result.Record) {
            list.AddRecord(result.Record.release());
        } else if (result.Outcome < 0) {
            ++unreadable;
            Report(unique[i], "", "error", "cannot read this photo", options.Json);
        } else {
            Report(unique[i], "", "ignored", "", options.Json);
        }
    }

    if (options.DryRun) {
        list.RebuildNames();
        for (int i = 0; i < list.Count(); ++i) {
            const TFileInfo &record = *list.Item(i);
            const std::string newPath = (saveDir.empty() ? record.Dir : saveDir) + record.NewFileName();
            const bool same = SameTextBlind(record.FullPath(), newPath);
            Report(record.FullPath(), newPath, same ? "ignored" : "planned", "", options.Json);
        }
        return unreadable > 0 ? ecSomeFailed : ecSuccess;
    }

    // The run reports each record after handling it; its old path is taken before the run.
    std::vector<std::string> oldPaths;
    oldPaths.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        oldPaths.push_back(list.Item(i)->FullPath());
    bool moved = false;
    bool journalFailed = false;
    const char *const doneWord = saveDir.empty() ? "renamed" : "copied";
    TRenameRun run(list, FileOps,
                   {nullptr, [&] { return journalFailed; },
                    [&](TFileInfo *, const std::string &) { moved = true; },
                    [&](const std::string &, int position, int total) {
                        const TFileInfo &record = *list.Item(position - 1);
                        const std::string &oldPath = oldPaths[static_cast<std::size_t>(position - 1)];
                        const std::string newPath = (saveDir.empty() ? record.Dir : saveDir) + record.NewFileName();
                        if (record.Status == TFileStatus::fsFailed)
                            Report(oldPath, newPath, "failed", record.FailReason, options.Json);
                        else
                            Report(oldPath, newPath, moved ? doneWord : "ignored", "", options.Json);
                        moved = false;
                        ShowProgress(saveDir.empty() ? "renaming" : "copying", position, total);
                    }});
    // Without a journal file nobody reads the renamed files' size and time: skip the call.
    FileOps.SetReadBackRenamed(!options.JournalPath.empty());
    if (!options.JournalPath.empty())
        run.SetJournalWriter([&](const TRunJournalEntry &entry) {
            if (!journalFailed && !journal.Append(entry, journalError)) {
                journalFailed = true;
                Err << "quillmark-cli: cannot write the journal " << journalError << "; stopping\n";
            }
        });
    const TRunResult result = run.Execute();
    (options.Json ? Err : Out) << result.SummaryText() << "\n";
    return result.Failed > 0 || unreadable > 0 || journalFailed ? ecSomeFailed : ecSuccess;
}

std::vector<TCliProgram::TAnalysis> TCliProgram::Analyse(const std::vector<std::string> &paths)
{
    std::vector<TAnalysis> analysed(paths.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](bool showProgress) {
        TRecordBuilder builder;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            analysed[i].Outcome = builder.Build(paths[i], analysed[i].Record);
            if (showProgress)
                ShowProgress("analysing", static_cast<int>(i + 1), static_cast<int>(paths.size()));
        }
    };
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < cores && i * 64 < paths.size(); ++i)
        helpers.emplace_back(work, false);
    work(true);
    for (std::thread &helper : helpers)
        helper.join();
    ShowProgress("analysing", static_cast<int>(paths.size()), static_cast<int>(paths.size()));
    return analysed;
}

int TCliProgram::Undo(const TCliOptions &options)
{
    std::vector<TRunJournalEntry> entries;
    std::string error;
    TJournalFile journal;
    if (!TJournalFile::Read(options.UndoPath, entries, error) || !journal.OpenForUndo(options.UndoPath, error))
        return UsageError("cannot undo: " + error);

    TUndoRun undo(std::move(entries), FileOps,
                  {nullptr, nullptr,
                   [&](const TRunJournalEntry &entry, int stepError) {
                       if (stepError != 0) {
                           Report(entry.NewPath, entry.OldPath, "failed", TUndoRun::ErrorText(stepError), options.Json);
                           return;
                       }
                       const bool copy = entry.Operation == TRunOperation::roCopy;
                       Report(entry.NewPath, copy ? "" : entry.OldPath, copy ? "removed" : "restored",
                              copy ? "copy removed" : "", options.Json);
                       // Without the mark a second undo would only retry and fail; it does
                       // no harm, so a mark that cannot be written is just said.
                       std::string markError;
                       if (!journal.MarkUndone(entry, markError))
                           Err << "quillmark-cli: cannot mark the journal " << markError << "\n";
                   },
                   [&](const std::string &, int position, int total) { ShowProgress("undoing", position, total); }});
    const TUndoResult result = undo.Execute();
    (options.Json ? Err : Out) << result.SummaryText() << "\n";
    return result.Failed > 0 ? ecSomeFailed : ecSuccess;
}
