// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: every input is the content of a file handed to TExif::ReadFromFile.
//
// The bytes go into an in-memory file that the reader opens by its /proc path, so each run
// costs no disk I/O. One TExif serves every input, as the analysis worker's instance does, so
// that state left by one file meets the next. An input that starts like a JPEG is read a
// second time with 100 KB of comment segments after its start-of-image marker: its own
// segments then lie beyond the head that the reader buffers when it opens a file, which
// drives the reads that go back to the file.
#include "exif/TExif.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int MemoryFile()
{
    static const int handle = memfd_create("exif-fuzz-input", MFD_CLOEXEC);
    if (handle < 0)
        std::abort();
    return handle;
}

void ReadAsFile(TExif &exif, const std::string &bytes)
{
    const int handle = MemoryFile();
    if (ftruncate(handle, 0) != 0 || pwrite(handle, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        std::abort();
    exif.ReadFromFile("/proc/self/fd/" + std::to_string(handle));
    // The file is never left open, whatever the outcome.
    if (exif.ImageFile.IsOpen())
        std::abort();
}

// Two comment segments of 50,000 bytes each.
std::string Filler()
{
    std::string segment = "\xFF\xFE" + std::string(1, char(50000 >> 8)) + char(50000 & 0xFF);
    segment.resize(2 + 50000, 'q');
    return segment + segment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TExif exif;
    static const std::string filler = Filler();
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    ReadAsFile(exif, bytes);
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xD8") == 0)
        ReadAsFile(exif, bytes.substr(0, 2) + filler + bytes.substr(2));
    return 0;
}
