// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer targets: every input is the content of a file handed to TExif::ReadFromFile, or
// for the movie target to TMovieReader::ReadFromFile, which takes the input as it is.
// Built once per container (QUILLMARK_FUZZ_TARGET): the JPEG target takes the input as it is;
// the TIFF-at-start, ISO base media and RAF targets first give the input the leading bytes of
// their container, so that no run is spent on a file the reader turns away at its first
// bytes, and ask for the embedded previews too.
//
// The bytes go into an in-memory file that the reader opens by its /proc path, so each run
// costs no disk I/O. One TExif serves every input, as the analysis worker's instance does, so
// that state left by one file meets the next. An input that starts like a JPEG is read a
// second time with 100 KB of comment segments after its start-of-image marker: its own
// segments then lie beyond the head that the reader buffers when it opens a file, which
// drives the reads that go back to the file.
#include "exif/TExif.h"
#include "exif/TMovieReader.h"

#include <algorithm>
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

template <typename TReader> void ReadAsFile(TReader &reader, TImageFile &file, const std::string &bytes)
{
    const int handle = MemoryFile();
    if (ftruncate(handle, 0) != 0 || pwrite(handle, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
        std::abort();
    reader.ReadFromFile("/proc/self/fd/" + std::to_string(handle));
    // The file is never left open, whatever the outcome.
    if (file.IsOpen())
        std::abort();
}

// Two comment segments of 50,000 bytes each.
std::string Filler()
{
    std::string segment = "\xFF\xFE" + std::string(1, char(50000 >> 8)) + char(50000 & 0xFF);
    segment.resize(2 + 50000, 'q');
    return segment + segment;
}

enum class TTarget { Jpeg, TiffAtStart, IsoMedia, Raf, Movie };
constexpr TTarget kTarget = TTarget(QUILLMARK_FUZZ_TARGET);

// The input with its container's leading bytes put in place.
std::string Shaped(std::string bytes)
{
    switch (kTarget) {
    case TTarget::Jpeg:
    case TTarget::Movie:
        break;
    case TTarget::TiffAtStart: {
        // Byte order and magic number, chosen by the input's first byte.
        static const char *const heads[] = {"II*\0", "MM\0*", "IIRO", "MMOR", "IIRS", "IIU\0"};
        const char *head = heads[bytes.empty() ? 0 : std::uint8_t(bytes[0]) % 6];
        bytes.resize(std::max<std::size_t>(bytes.size(), 4));
        bytes.replace(0, 4, head, 4);
        break;
    }
    case TTarget::IsoMedia:
        bytes.resize(std::max<std::size_t>(bytes.size(), 8));
        bytes.replace(4, 4, "ftyp");
        break;
    case TTarget::Raf:
        bytes.resize(std::max<std::size_t>(bytes.size(), 16));
        bytes.replace(0, 16, "FUJIFILMCCD-RAW ");
        break;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes = Shaped(std::string(reinterpret_cast<const char *>(data), size));
    if constexpr (kTarget == TTarget::Movie) {
        static TMovieReader movie;
        ReadAsFile(movie, movie.File, bytes);
        return 0;
    }
    static TExif exif;
    static const std::string filler = Filler();
    ReadAsFile(exif, exif.ImageFile, bytes);
    if (kTarget != TTarget::Jpeg) {
        const int handle = MemoryFile();
        for (const TByteRange &preview : exif.FindPreviews("/proc/self/fd/" + std::to_string(handle))) {
            if (preview.Start > bytes.size() || preview.Length > bytes.size() - preview.Start
                || bytes.compare(preview.Start, 2, "\xFF\xD8") != 0)
                std::abort(); // a preview must lie in the file and start like a JPEG
        }
        if (exif.ImageFile.IsOpen())
            std::abort();
    } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xD8") == 0) {
        ReadAsFile(exif, exif.ImageFile, bytes.substr(0, 2) + filler + bytes.substr(2));
    }
    return 0;
}
