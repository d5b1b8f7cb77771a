// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TJournalFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends one line per rename or copy to a journal and reads a journal back as the list of steps
// still to undo. Create or OpenForUndo must succeed first, because they set the descriptor and
// path through which Append and MarkUndone write, by way of WriteLine. Read needs no open object:
// it loads the file itself and matches each "U" line to an earlier "R" or "C" line by comparing
// paths. Failures come back as false with a message that starts with the journal's path.
const char *const Header = "quillmark-journal 1";

// The caller passes errno by value, so the string work here cannot change it before strerror reads
// it.
std::string SystemError(const std::string &path, int error)
{
    return path + ": " + std::strerror(error);
}

// Lower-case digits are accepted too, although Escape writes upper case; -1 marks a character that
// is no hex digit.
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

// Paths are stored absolute, so that an undo works from any folder.
std::string Absolute(const std::string &path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // The normalising works on the text alone: "/a/./b/../c" becomes "/a/c" even if none of it
    // exists, which matters because a rename leaves nothing at the old path. If no absolute path
    // can be formed, the path is kept as given.
    return error ? path : absolute.lexically_normal().string();
}

// Shared by Append and MarkUndone so that a step and its mark carry identical text; Read compares
// the paths byte for byte. The space can separate them because Escape leaves none inside a path.
std::string Paths(const TRunJournalEntry &entry)
{
    return TJournalFile::Escape(Absolute(entry.OldPath)) + " " + TJournalFile::Escape(Absolute(entry.NewPath));
}

} // namespace

TJournalFile::~TJournalFile()
{
    if (Fd >= 0)
        ::close(Fd);
}

std::string TJournalFile::Escape(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass the test
        // for "up to the space"; as unsigned they stay unescaped. "a b%" becomes "a%20b%25".
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || byte == '%') {
            result += '%';
            result += digits[byte >> 4];
            result += digits[byte & 15];
        } else {
            result += c;
        }
    }
    return result;
}

bool TJournalFile::Unescape(const std::string &text, std::string &result)
{
    result.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%2" at the end is refused.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty path is refused as well, since no operation can have one.
    return !result.empty();
}

bool TJournalFile::Create(const std::string &path, std::string &error)
{
    // O_EXCL makes the call fail when the name already exists, and O_APPEND puts each line at the
    // end of the file.
    Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (Fd < 0) {
        error = SystemError(path, errno);
        return false;
    }
    Path = path;
    if (!WriteLine(Header, error))
        return false;
    // The new entry in its folder must survive a crash as well as the lines in the file.
    const std::size_t slash = path.rfind('/');
    // "run.log" gives ".", "/run.log" gives "/", and "/tmp/run.log" gives "/tmp".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool TJournalFile::OpenForUndo(const std::string &path, std::string &error)
{
    // Reading is needed besides appending, for the look at the file's tail below.
    Fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (Fd < 0) {
        error = SystemError(path, errno);
        return false;
    }
    Path = path;
    // A line cut off by a crash would swallow the first mark: drop it, it holds nothing.
    struct stat st {};
    if (::fstat(Fd, &st) != 0) {
        error = SystemError(path, errno);
        return false;
    }
    off_t end = st.st_size;
    char last = '\n';
    // Steps back until the byte before end is a newline. For "ab\ncd" end goes from 5 to 3 and
    // "cd" is cut; a file that ends in a newline stops at once and is not truncated.
    while (end > 0 && ::pread(Fd, &last, 1, end - 1) == 1 && last != '\n')
        --end;
    if (end != st.st_size && ::ftruncate(Fd, end) != 0) {
        error = SystemError(path, errno);
        return false;
    }
    return true;
}

bool TJournalFile::WriteLine(const std::string &line, std::string &error)
{
    // One write per line: with O_APPEND a line is never interleaved, and a crash can cut
    // only the last one.
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t put = ::write(Fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            error = SystemError(Path, errno);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    // Success is reported only once the line is on disk, which lets the caller start the next file
    // operation.
    if (::fdatasync(Fd) != 0) {
        error = SystemError(Path, errno);
        return false;
    }
    return true;
}

bool TJournalFile::Append(const TRunJournalEntry &entry, std::string &error)
{
    std::ostringstream line;
    // Field order and the numeric status must agree with Read, which accepts only 0 to 2 for the
    // status.
    line << (entry.Operation == TRunOperation::roRename ? 'R' : 'C') << ' ' << entry.Size << ' ' << entry.MTimeNs
         << ' ' << static_cast<int>(entry.PreviousStatus) << ' ' << Paths(entry);
    return WriteLine(line.str(), error);
}

bool TJournalFile::MarkUndone(const TRunJournalEntry &entry, std::string &error)
{
    return WriteLine("U " + Paths(entry), error);
}

// Collects the steps with a parallel list of undone flags, then keeps the unflagged ones. After a
// damaged line entries may hold the steps read so far, so use it only when the result is true.
bool TJournalFile::Read(const std::string &path, std::vector<TRunJournalEntry> &entries, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = SystemError(path, errno);
        return false;
    }
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    entries.clear();
    std::vector<bool> undone;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            break; // cut off by a crash while it was written
        const std::string line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const auto damaged = [&] {
            error = path + ": line " + std::to_string(lineNumber) + " is not a journal line";
            return false;
        };
        if (lineNumber == 1) {
            if (line != Header)
                return damaged();
            continue;
        }

        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        TRunJournalEntry entry;
        if (kind == "R" || kind == "C") {
            int status = 0;
            if (!(fields >> entry.Size >> entry.MTimeNs >> status) || status < 0 || status > 2)
                return damaged();
            entry.Operation = kind == "R" ? TRunOperation::roRename : TRunOperation::roCopy;
            entry.PreviousStatus = static_cast<TFileStatus>(status);
        } else if (kind != "U") {
            return damaged();
        }
        std::string oldText, newText, extra;
        // A further field after the two paths also makes the line damaged.
        if (!(fields >> oldText >> newText) || (fields >> extra) || !Unescape(oldText, entry.OldPath)
            || !Unescape(newText, entry.NewPath))
            return damaged();

        if (kind != "U") {
            entries.push_back(entry);
            undone.push_back(false);
            continue;
        }
        // The latest step with these paths that is not undone yet.
        std::size_t i = entries.size();
        // The same pair of paths can occur more than once, so the search runs backwards past steps
        // already undone. With A, B, A recorded, a first mark for A flags the third step and a
        // second mark the first. i ends one past the match, or at 0 for none.
        while (i > 0 && (undone[i - 1] || entries[i - 1].OldPath != entry.OldPath
                         || entries[i - 1].NewPath != entry.NewPath))
            --i;
        if (i == 0)
            return damaged();
        undone[i - 1] = true;
    }
    // Reached with 0 when the file is empty or holds only an unfinished line.
    if (lineNumber == 0) {
        error = path + ": not a journal";
        return false;
    }
    std::vector<TRunJournalEntry> left;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!undone[i])
            left.push_back(std::move(entries[i]));
    entries = std::move(left);
    return true;
}
