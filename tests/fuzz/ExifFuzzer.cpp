// libFuzzer target: every input is the content of a file handed to TExif::ReadFromFile.
//
// The bytes go into an in-memory file that the reader opens by its /proc path, so each run
// costs no disk I/O. One TExif serves every input, as the analysis worker's instance does, so
// that state left by one file meets the next.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TExif exif;
    const int handle = MemoryFile();
    if (ftruncate(handle, 0) != 0 || (size > 0 && pwrite(handle, data, size, 0) != ssize_t(size)))
        std::abort();
    exif.ReadFromFile("/proc/self/fd/" + std::to_string(handle));
    // The file is never left open, whatever the outcome.
    if (exif.ImageFile.IsOpen())
        std::abort();
    return 0;
}
