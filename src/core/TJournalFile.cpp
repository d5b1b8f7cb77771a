// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TJournalFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const Header = "quillmark-journal 2";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void AppendEscaped(std::string &line, const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    // The bytes between two escaped ones go in at once: a path rarely has any to escape.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte > ' ' && byte != 0x7F && byte != '%')
            continue;
        const char escaped[] = {'%', digits[byte >> 4], digits[byte & 15]};
        line.append(text, from, i - from).append(escaped, sizeof escaped);
        from = i + 1;
    }
    line.append(text, from);
}

template <typename Number> void AppendNumber(std::string &line, Number number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line.append(digits, end);
}

// " <old> <new>"
void AppendPaths(std::string &line, const TRunJournalEntry &entry)
{
    line += ' ';
    AppendEscaped(line, entry.OldPath);
    line += ' ';
    AppendEscaped(line, entry.NewPath);
}

// " <dev> <ino> <size> <mtime ns>"
void AppendIdentity(std::string &line, const TFileIdentity &identity)
{
    for (const std::uint64_t field : {identity.Device, identity.Inode, identity.Size}) {
        line += ' ';
        AppendNumber(line, field);
    }
    line += ' ';
    AppendNumber(line, identity.MTimeNs);
}

// The fields of a journal line, as written: separated by a space (a run of blanks counts as
// one, as the journal has always been read).
class TLineFields {
public:
    explicit TLineFields(std::string_view line) : Rest(line) {}

    bool Next(std::string_view &field)
    {
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        std::size_t from = 0;
        while (from < Rest.size() && blank(Rest[from]))
            ++from;
        std::size_t to = from;
        while (to < Rest.size() && !blank(Rest[to]))
            ++to;
        field = Rest.substr(from, to - from);
        Rest.remove_prefix(to);
        return !field.empty();
    }
    // The next field as a whole decimal number.
    template <typename Value> bool Number(Value &number)
    {
        std::string_view field;
        if (!Next(field))
            return false;
        const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), number);
        return error == std::errc() && stop == field.data() + field.size();
    }
    bool AtEnd()
    {
        std::string_view field;
        const std::string_view rest = Rest;
        const bool end = !Next(field);
        Rest = rest;
        return end;
    }

private:
    std::string_view Rest;
};

bool ReadIdentity(TLineFields &fields, TFileIdentity &identity)
{
    return fields.Number(identity.Device) && fields.Number(identity.Inode) && fields.Number(identity.Size)
           && fields.Number(identity.MTimeNs);
}

TFailure NotAJournal()
{
    return TFailure::Of(TFailReason::frSystemError);
}

} // namespace

TJournalFile::~TJournalFile()
{
    if (Fd < 0)
        return;
    // Lines given after the last Sync (a run stopped by a line it could not write, an undo's
    // last marks): the file keeps every line it was told.
    WritePending();
    ::close(Fd);
}

bool TJournalFile::Unescape(std::string_view text, std::string &result)
{
    result.clear();
    // The bytes between two escaped ones go in at once, as they were written.
    std::size_t from = 0;
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', from)) {
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        result.append(text.substr(from, i - from)) += static_cast<char>(high * 16 + low);
        from = i + 3;
    }
    result.append(text.substr(from));
    return !result.empty();
}

TFailure TJournalFile::Create(const std::string &path)
{
    Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (Fd < 0)
        return TFailure::FromErrno(errno);
    FilePath = path;
    Pending += Header;
    if (const TFailure failure = EndLine(); failure.Failed())
        return failure;
    if (const TFailure failure = Sync(); failure.Failed())
        return failure;
    // The new entry in its folder must survive a crash as well as the lines in the file.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

TFailure TJournalFile::OpenForUndo(const std::string &path)
{
    Fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (Fd < 0)
        return TFailure::FromErrno(errno);
    FilePath = path;
    // A line cut off by a crash would swallow the first mark: drop it, it holds nothing. It
    // is never longer than a line, and a file whose tail is longer is left as it is.
    struct stat st {};
    if (::fstat(Fd, &st) != 0)
        return TFailure::FromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return TFailure::FromErrno(EINVAL);
    const off_t tailLength = std::min<off_t>(st.st_size, static_cast<off_t>(MaxLine) + 1);
    std::string tail(static_cast<std::size_t>(tailLength), '\0');
    if (::pread(Fd, tail.data(), tail.size(), st.st_size - tailLength) != tailLength)
        return TFailure::FromErrno(errno != 0 ? errno : EIO);
    const std::size_t newline = tail.rfind('\n');
    if (newline == std::string::npos)
        return TFailure::FromErrno(EINVAL);
    const off_t end = st.st_size - tailLength + static_cast<off_t>(newline) + 1;
    if (end != st.st_size && ::ftruncate(Fd, end) != 0)
        return TFailure::FromErrno(errno);
    return {};
}

TFailure TJournalFile::EndLine()
{
    Pending += '\n';
    return WritePending();
}

TFailure TJournalFile::WritePending()
{
    // One write for all the lines waiting: with O_APPEND they are never interleaved with
    // another writer's, and a crash can cut only the last of them.
    std::size_t done = 0;
    while (done < Pending.size()) {
        const ssize_t put = ::write(Fd, Pending.data() + done, Pending.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Pending.erase(0, done);
            return TFailure::FromErrno(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    Pending.clear();
    return {};
}

TFailure TJournalFile::Sync()
{
    if (const TFailure failure = WritePending(); failure.Failed())
        return failure;
    if (::fdatasync(Fd) != 0)
        return TFailure::FromErrno(errno);
    return {};
}

void TJournalFile::Announce(const TRunJournalEntry &intent)
{
    Pending += "I ";
    Pending += intent.Operation == TRunOperation::roRename ? 'R' : 'C';
    Pending += ' ';
    AppendNumber(Pending, static_cast<int>(intent.PreviousStatus));
    AppendIdentity(Pending, intent.Source);
    AppendPaths(Pending, intent);
    if (intent.Head != 0) {
        Pending += ' ';
        AppendNumber(Pending, intent.Head);
    }
    Pending += '\n';
}

void TJournalFile::Done(const TRunJournalEntry &entry)
{
    Pending += 'D';
    AppendIdentity(Pending, entry.Result);
    AppendPaths(Pending, entry);
    Pending += '\n';
}

void TJournalFile::Failed(const TRunJournalEntry &entry)
{
    Pending += 'F';
    AppendPaths(Pending, entry);
    Pending += '\n';
}

TFailure TJournalFile::FolderIntent(const TRunJournalEntry &entry)
{
    // Written at once, with every line waiting before it, since the folder is made right
    // after: a run killed then leaves a journal that names the folder. Not made durable: a
    // folder made is itself durable no sooner than the Sync that follows before any photo
    // goes into it.
    Pending += "N ";
    AppendEscaped(Pending, entry.NewPath);
    return EndLine();
}

void TJournalFile::FolderMade(const TRunJournalEntry &entry)
{
    Pending += "M ";
    AppendNumber(Pending, entry.Result.Device);
    Pending += ' ';
    AppendNumber(Pending, entry.Result.Inode);
    Pending += ' ';
    AppendEscaped(Pending, entry.NewPath);
    Pending += '\n';
}

void TJournalFile::MarkUndone(const TRunJournalEntry &entry)
{
    Pending += 'U';
    AppendPaths(Pending, entry);
    Pending += '\n';
}

namespace {

// The whole of a regular file, read through one descriptor: a folder fails with EISDIR, any
// other kind of file (a device that never ends, a pipe) with notRegular set.
TFailure ReadRegularFile(const std::string &path, std::string &content, bool &notRegular)
{
    notRegular = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return TFailure::FromErrno(errno);
    struct stat st {};
    TFailure failure;
    if (::fstat(fd, &st) != 0) {
        failure = TFailure::FromErrno(errno);
    } else if (S_ISDIR(st.st_mode)) {
        failure = TFailure::FromErrno(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        notRegular = true;
        failure = NotAJournal();
    } else {
        content.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failure = TFailure::FromErrno(errno);
            if (got <= 0)
                break;
            content.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return failure;
}

} // namespace

TFailure TJournalFile::Read(const std::string &path, std::vector<TRunJournalEntry> &entries, int &damagedLine)
{
    damagedLine = 0;
    std::string content;
    bool notRegular = false;
    if (const TFailure failure = ReadRegularFile(path, content, notRegular); failure.Failed()) {
        if (notRegular)
            damagedLine = NotRegularFile;
        return failure;
    }
    entries.clear();
    // Per entry: whether an undo took it back, or its failure took it out.
    std::vector<bool> gone;
    // The entries by their two paths: the latest entry with a hash of them, and per entry the
    // one before it with the same hash, so that a line finds its entry without a walk back
    // over the journal and without a text of its own per entry: 100,000 undo marks read in
    // linear time.
    std::unordered_map<std::uint64_t, std::size_t> latest;
    std::vector<std::size_t> earlier;
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // Sized for the most entries the lines can hold: no rehash of a large index midway.
    const auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
    latest.reserve(lines);
    entries.reserve(lines);
    gone.reserve(lines);
    earlier.reserve(lines);
    std::string oldPath, newPath; // the line's paths, unescaped
    std::uint64_t pathsHash = 0;
    const auto hashPaths = [&] {
        const std::size_t oldHash = std::hash<std::string>()(oldPath);
        pathsHash =
            oldHash ^ (std::hash<std::string>()(newPath) + 0x9E3779B97F4A7C15U + (oldHash << 6) + (oldHash >> 2));
    };
    // The latest entry not gone with the line's paths that fits, or none.
    const auto latestWith = [&](const auto &fits) {
        const auto found = latest.find(pathsHash);
        for (std::size_t at = found == latest.end() ? none : found->second; at != none; at = earlier[at])
            if (!gone[at] && entries[at].OldPath == oldPath && entries[at].NewPath == newPath && fits(entries[at]))
                return at;
        return none;
    };
    const auto add = [&](TRunJournalEntry &entry) {
        entry.OldPath = oldPath;
        entry.NewPath = newPath;
        const auto [slot, first] = latest.try_emplace(pathsHash, entries.size());
        earlier.push_back(first ? none : slot->second);
        slot->second = entries.size();
        entries.push_back(std::move(entry));
        gone.push_back(false);
    };
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        const std::size_t length = (end == std::string::npos ? content.size() : end) - start;
        if (length > MaxLine) {
            damagedLine = lineNumber + 1;
            return NotAJournal();
        }
        if (end == std::string::npos)
            break; // cut off by a crash while it was written
        const std::string_view line(content.data() + start, length);
        start = end + 1;
        ++lineNumber;
        const auto damaged = [&] {
            damagedLine = lineNumber;
            return NotAJournal();
        };
        if (lineNumber == 1) {
            if (line != Header)
                return damaged();
            continue;
        }

        TLineFields fields(line);
        std::string_view kind, oldText, newText, extra;
        fields.Next(kind);
        TRunJournalEntry entry;
        if (kind == "N" || kind == "M") {
            if ((kind == "M" && !(fields.Number(entry.Result.Device) && fields.Number(entry.Result.Inode)))
                || !fields.Next(newText) || fields.Next(extra) || !Unescape(newText, newPath))
                return damaged();
            oldPath = newPath;
            hashPaths();
            entry.Operation = TRunOperation::roMakeFolder;
            if (kind == "N") {
                entry.Uncertain = true;
                add(entry);
                continue;
            }
            // The folder announced: now known.
            const std::size_t announced = latestWith([](const TRunJournalEntry &) { return true; });
            if (announced != none && entries[announced].IsFolder() && entries[announced].Uncertain) {
                entries[announced].Result = entry.Result;
                entries[announced].Uncertain = false;
                continue;
            }
            add(entry);
            continue;
        }
        if (kind == "I") {
            std::string_view operation;
            int status = 0;
            if (!fields.Next(operation) || (operation != "R" && operation != "C") || !fields.Number(status)
                || status < 0 || status > 2 || !ReadIdentity(fields, entry.Source))
                return damaged();
            entry.Operation = operation == "R" ? TRunOperation::roRename : TRunOperation::roCopy;
            entry.PreviousStatus = static_cast<TFileStatus>(status);
            entry.Uncertain = true;
        } else if (kind == "D") {
            if (!ReadIdentity(fields, entry.Result))
                return damaged();
        } else if (kind != "F" && kind != "U") {
            return damaged();
        }
        if (!fields.Next(oldText) || !fields.Next(newText) || !Unescape(oldText, oldPath)
            || !Unescape(newText, newPath))
            return damaged();
        if (kind == "I" && !fields.AtEnd() && !fields.Number(entry.Head))
            return damaged();
        if (!fields.AtEnd())
            return damaged();
        hashPaths();

        if (kind == "I") {
            add(entry);
            continue;
        }
        // The latest entry with these paths still open to this line: an outcome closes an
        // announced operation, an undo mark takes back a done or uncertain one.
        const bool outcome = kind == "D" || kind == "F";
        const std::size_t at = latestWith(
            [outcome](const TRunJournalEntry &open) { return !outcome || (open.Uncertain && !open.IsFolder()); });
        if (at == none)
            return damaged();
        if (kind == "D") {
            entries[at].Result = entry.Result;
            entries[at].Uncertain = false;
        } else {
            gone[at] = true;
        }
    }
    if (lineNumber == 0)
        return NotAJournal();
    std::vector<TRunJournalEntry> left;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!gone[i])
            left.push_back(std::move(entries[i]));
    entries = std::move(left);
    return {};
}
