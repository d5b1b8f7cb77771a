// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the EXIF data of 10,000 small photos with a warm page cache, against a baseline that
// only opens each file, reads its first 64 KiB and closes it: JPEGs (argument 0), TIFF RAWs
// (1) and HEIFs (2), each against the baseline over the same files. The ratio of the two
// throughputs, measured in the same run, is printed at the end for each kind.
#include "JpegBuilder.h"
#include "PhotoContainers.h"
#include "TempFolder.h"
#include "exif/TExif.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 10000;

enum TKind { kJpeg, kTiffRaw, kHeif };

// The photos: the usual camera tags, every one with its own shooting date. A JPEG has a JFIF
// APP0, the EXIF segment and a 160x120 picture (about 5 KiB each); a TIFF RAW has its
// directories at the start and 24 KiB of image data after them; a HEIF has its "meta" box, the
// EXIF item in one "mdat" box and 24 KiB of coded picture in another.
const std::vector<std::string> &Photos(TKind kind)
{
    static TempFolder folder;
    static std::vector<std::string> paths[3];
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
            if (kind == kJpeg)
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

BENCHMARK(Baseline)->DenseRange(kJpeg, kHeif)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadFromFile)->DenseRange(kJpeg, kHeif)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
        static const char *const kinds[] = {"JPEG", "TIFF RAW", "HEIF"};
        for (const auto &[key, sum] : Rates) {
            const double baseline = mean(Rates[{"Baseline", key.second}]);
            const std::size_t kind = std::size_t(std::stoi(key.second));
            std::printf("%-14s %-9s %9.0f files/s  %6.1f %% of baseline (%d runs)\n", key.first.c_str(),
                        kind < 3 ? kinds[kind] : "?", mean(sum), baseline > 0 ? 100.0 * mean(sum) / baseline : 0.0,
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
