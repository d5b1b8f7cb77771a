// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TUndoRun.h"

#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

// Takes a finished run back by walking its journal in reverse and reports the outcome in counts
// and a list of leftovers. Execute sends each rename through the shared TFileOps and each other
// entry to RemoveCopy, then passes the entry and its error to the callbacks. A failed step does
// not stop the walk. Journal itself is only read, so what is left to undo stands in the returned
// result alone.
std::string TUndoResult::SummaryText() const
{
    char text[256];
    std::snprintf(text, sizeof text, "撤销已经完成，一共是%d个，其中成功%d个，失败%d个。", Total, Succeeded, Failed);
    return text;
}

TUndoRun::TUndoRun(std::vector<TRunJournalEntry> journal, TFileOps &fileOps, TCallbacks callbacks)
    : Journal(std::move(journal)), FileOps(fileOps), Callbacks(std::move(callbacks))
{
}

std::string TUndoRun::ErrorText(int error)
{
    // CopyChanged is negative and no errno, so it is answered here before the rest goes to the
    // run's own texts.
    if (error == CopyChanged)
        return "文件在改名后已被修改";
    return TRenameRun::FailureText(error);
}

int TUndoRun::RemoveCopy(const TRunJournalEntry &entry)
{
    // A symbolic link now at the name is examined itself, not its target, and so fails the
    // regular-file test below.
    struct stat st {};
    if (::lstat(entry.NewPath.c_str(), &st) != 0)
        return errno;
    // Seconds and nanoseconds are joined into one count to compare with the journal: 5 s and 7 ns
    // become 5000000007.
    const std::int64_t mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != entry.Size || mtimeNs != entry.MTimeNs)
        return CopyChanged;
    if (::unlink(entry.NewPath.c_str()) != 0)
        return errno;
    return 0;
}

TUndoResult TUndoRun::Execute()
{
    TUndoResult result;
    result.Total = static_cast<int>(Journal.size());
    // Filled from the last entry back; reversed at the end into the run's order.
    std::vector<TRunJournalEntry> remaining;

    int position = 0;
    // If the run renamed b to c and then a to b, b must go back to a first, or c would find its
    // old name taken.
    for (auto entry = Journal.rbegin(); entry != Journal.rend(); ++entry) {
        if (Callbacks.HandleEvents)
            Callbacks.HandleEvents();
        if (Callbacks.Cancelled && Callbacks.Cancelled()) {
            result.Cancelled = true;
            // The current entry has not been touched, so it is kept along with all earlier ones.
            // Succeeded and Failed then add up to less than Total.
            remaining.insert(remaining.end(), entry, Journal.rend());
            break;
        }

        const int error = entry->Operation == TRunOperation::roRename
                              ? FileOps.RenameNoReplace(entry->NewPath, entry->OldPath).Error
                              : RemoveCopy(*entry);
        if (error == 0) {
            ++result.Succeeded;
        } else {
            ++result.Failed;
            remaining.push_back(*entry);
        }
        if (Callbacks.EntryUndone)
            Callbacks.EntryUndone(*entry, error);

        ++position;
        if (Callbacks.Progress) {
            const std::size_t slash = entry->OldPath.rfind('/');
            const std::string oldName = slash == std::string::npos ? entry->OldPath : entry->OldPath.substr(slash + 1);
            Callbacks.Progress("正在撤销改名，请稍候......" + oldName, position, result.Total);
        }
    }
    result.Remaining.assign(remaining.rbegin(), remaining.rend());
    return result;
}
