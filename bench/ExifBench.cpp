// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the EXIF data of 10,000 small photos with a warm page cache, against a baseline that
// only opens each file, reads its first 64 KiB and closes it: JPEGs (argument 0), TIFF RAWs
// (1) and HEIFs (2), each against the baseline over the same files; and the dates of 10,000
// videos (3) whose movie box lies after 1 MiB of media data, against the same baseline. The
// ratio of the two throughputs, measured in the same run, is printed at the end for each kind.
#include "JpegBuilder.h"
#include "PhotoContainers.h"
#include "TempFolder.h"
#include "exif/TExif.h"
#include "exif/TMovieReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 10000;

enum TKind { kJpeg, kTiffRaw, kHeif, kVideo };

// A phone's video in miniature: "ftyp", 1 MiB of media data left as a hole in the file (so the
// folder costs no disk), then "moov" with the movie header, Apple's keys and a user-data date.
std::string WriteVideo(const TempFolder &folder, const std::string &name, int i)
{
    using namespace PhotoContainers;
    char date[40];
    std::snprintf(date, sizeof date, "2021-%02d-%02dT%02d:%02d:%02d+0800", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                  (i / 60) % 60);
    const std::string day = "\xA9"
                            "day";
    const std::string moov = Box("moov", MovieHeader(0, 3644831109u + std::uint64_t(i))
                                             + KeyedMeta({{"com.apple.quicktime.make", "Apple"},
                                                          {"com.apple.quicktime.model", "iPhone 12"},
                                                          {"com.apple.quicktime.creationdate", date}},
                                                         false)
                                             + Box("udta", UserDataText(day, date)));
    const std::uint32_t media = 1 << 20;
    const std::string head =
        Box("ftyp", std::string("qt  ") + std::string(4, '\0') + "qt  ") + std::string{0, char(0x10), 0, 8} + "mdat";
    const std::string path = folder.Write(name, head);
    const int handle = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (handle < 0
        || pwrite(handle, moov.data(), moov.size(), off_t(head.size() - 8 + media + 8)) != ssize_t(moov.size()))
        std::abort();
    close(handle);
    return path;
}

// The photos: the usual camera tags, every one with its own shooting date. A JPEG has a JFIF
// APP0, the EXIF segment and a 160x120 picture (about 5 KiB each); a TIFF RAW has its
// directories at the start and 24 KiB of image data after them; a HEIF has its "meta" box, the
// EXIF item in one "mdat" box and 24 KiB of coded picture in another.
const std::vector<std::string> &Photos(TKind kind)
{
    static TempFolder folder;
    static std::vector<std::string> paths[4];
    if (paths[kind].empty()) {
        std::vector<std::string> &list = paths[kind];
        for (int i = 0; i < kFiles; ++i) {
            char date[32];
            std::snprintf(date, sizeof date, "2021:%02d:%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                          (i / 60) % 60);
            JpegBuilder builder(i % 2 ? JpegBuilder::ByteOrder::Big : JpegBuilder::ByteOrder::Little);
            builder.App0()
                .Ifd0(ExifTag::Make, TiffValue::Ascii("Canon"))
                .Model("Canon EOS 40D")
                .Ifd0(ExifTag::Orientation, TiffValue::Short(1))
                .Ifd0(ExifTag::XResolution, TiffValue::Rational(72, 1))
                .Ifd0(ExifTag::YResolution, TiffValue::Rational(72, 1))
                .Software("GIMP 2.4.5")
                .Ifd0(ExifTag::DateTime, TiffValue::Ascii(date))
                .ExposureTime(1, 160)
                .Exif(ExifTag::FNumber, TiffValue::Rational(71, 10))
                .Iso(100)
                .DateTimeOriginal(date)
                .DateTimeDigitized(date)
                .ShutterSpeedValue(483, 65)
                .ApertureValue(6, 1)
                .Exif(ExifTag::MeteringMode, TiffValue::Short(5))
                .Flash(9)
                .Exif(ExifTag::PixelXDimension, TiffValue::Short(160))
                .Exif(ExifTag::PixelYDimension, TiffValue::Short(120));
            const std::string name = "photo" + std::to_string(i);
            const std::string imageData(24 * 1024, '\x5A');
            if (kind == kVideo)
                list.push_back(WriteVideo(folder, name + ".mov", i));
            else if (kind == kJpeg)
                list.push_back(folder.Write(name + ".jpg", builder.Picture(160, 120).Bytes()));
            else if (kind == kTiffRaw)
                list.push_back(
                    folder.Write(name + ".nef", PhotoContainers::TiffAtStart(builder, PhotoContainers::TiffMagic::Tiff,
                                                                             {{4096, imageData}})));
            else
                list.push_back(folder.Write(name + ".heic", PhotoContainers::Heif(builder.Tiff())
                                                                + PhotoContainers::Box("mdat", imageData)));
        }
    }
    return paths[kind];
}

void Baseline(benchmark::State &state)
{
    const auto &paths = Photos(TKind(state.range(0)));
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        for (const std::string &path : paths) {
            const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(read(handle, buffer.data(), buffer.size()));
            close(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void ReadFromFile(benchmark::State &state)
{
    const auto &paths = Photos(TKind(state.range(0)));
    TExif exif;
    for (auto _ : state) {
        for (const std::string &path : paths) {
            if (!exif.ReadFromFile(path) || exif.DateTimeOriginal.empty())
                state.SkipWithError("a photo was not read");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void ReadMovie(benchmark::State &state)
{
    const auto &paths = Photos(kVideo);
    TMovieReader movie;
    for (auto _ : state) {
        for (const std::string &path : paths) {
            if (!movie.ReadFromFile(path) || movie.CreationDate.empty() || movie.HeaderTime == 0)
                state.SkipWithError("a video was not read");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(Baseline)->DenseRange(kJpeg, kVideo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadFromFile)->DenseRange(kJpeg, kHeif)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadMovie)->Arg(kVideo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then each benchmark's files per second (the mean over its
// repetitions) as a share of the baseline's over the same kind of photo.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && items != run.counters.end()) {
                Rates[{run.run_name.function_name, run.run_name.args}].first += items->second.value;
                Rates[{run.run_name.function_name, run.run_name.args}].second += 1;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto mean = [](const std::pair<double, int> &sum) { return sum.second ? sum.first / sum.second : 0.0; };
        static const char *const kinds[] = {"JPEG", "TIFF RAW", "HEIF", "video"};
        for (const auto &[key, sum] : Rates) {
            const double baseline = mean(Rates[{"Baseline", key.second}]);
            const std::size_t kind = std::size_t(std::stoi(key.second));
            std::printf("%-14s %-9s %9.0f files/s  %6.1f %% of baseline (%d runs)\n", key.first.c_str(),
                        kind < 4 ? kinds[kind] : "?", mean(sum), baseline > 0 ? 100.0 * mean(sum) / baseline : 0.0,
                        sum.second);
        }
    }

private:
    // (function, argument) -> sum of files per second, runs
    std::map<std::pair<std::string, std::string>, std::pair<double, int>> Rates;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (const TKind kind : {kJpeg, kTiffRaw, kHeif}) // write the files and warm the page cache
        for (const std::string &path : Photos(kind))
            benchmark::DoNotOptimize(ReadWholeFile(path));
    // A video's hole is no data to cache: its head and its movie box are what is read.
    TMovieReader movie;
    for (const std::string &path : Photos(kVideo))
        benchmark::DoNotOptimize(movie.ReadFromFile(path));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
