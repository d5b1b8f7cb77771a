// SPDX-License-Identifier: GPL-3.0-or-later
// A copy run over every file of a folder, for the crash-safety check: lists each file with its
// own shooting date (one minute apart, so every new name differs), copies them all into a
// save folder with the program's own run and file operations, and prints one line per record
// as it finishes, so the checking script knows how far the run got before it kills it.
//
// Usage: CopyRunDriver SOURCE_FOLDER SAVE_FOLDER [--no-tmpfile]
// --no-tmpfile takes the path a file system without O_TMPFILE forces (a hidden named
// temporary file in the save folder).

#include "FaultyFileOps.h"
#include "model/TFileInfoList.h"
#include "core/TRenameRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER SAVE_FOLDER [--no-tmpfile]\n", argv[0]);
        return 2;
    }
    const std::string source = std::string(argv[1]) + "/";
    TFaultyFileOps ops;
    ops.RefuseAnonymous = argc > 3 && std::strcmp(argv[3], "--no-tmpfile") == 0;

    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(source))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    TFileInfoList list;
    list.SetDatePattern("YYYYMMDD.HHMMSS");
    list.SetSaveDir(std::string(argv[2]) + "/");
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto *record = new TFileInfo;
        record->IsValid = true;
        record->Status = TFileStatus::fsPending;
        record->Dir = source;
        const std::size_t dot = names[i].rfind('.');
        record->BaseName = names[i].substr(0, dot);
        record->Ext = names[i].substr(dot);
        const TDateTimeParts date = {2008, 9, 11, 14, static_cast<int>(i % 60), 9, 0};
        record->HasExifDate = TryEncodeDateTime(date, record->ExifDate);
        list.AddRecord(record);
    }

    TRenameRun run(list, ops, {nullptr, nullptr, nullptr, [](const std::string &, int position, int total) {
                                   std::printf("done %d of %d\n", position, total);
                                   std::fflush(stdout);
                               }});
    const TRunResult result = run.Execute();
    for (const TRunJournalEntry &entry : result.Journal)
        std::printf("copied %s -> %s\n", entry.OldPath.c_str(), entry.NewPath.c_str());
    std::printf("%s\n", result.SummaryText().c_str());
    return result.Failed == 0 ? 0 : 1;
}
