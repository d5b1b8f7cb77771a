// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the EXIF data of 10,000 small JPEG files with a warm page cache, against a baseline
// that only opens each file, reads its first 64 KiB and closes it. The ratio of the two
// throughputs, measured in the same run, is printed at the end.
#include "JpegBuilder.h"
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

// The photos: a JFIF APP0, an EXIF segment with the usual camera tags and a 160x120 picture
// (about 5 KiB each), every one with its own shooting date.
const std::vector<std::string> &Photos()
{
    static TempFolder folder;
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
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
                .Exif(ExifTag::PixelYDimension, TiffValue::Short(120))
                .Picture(160, 120);
            list.push_back(folder.Write("photo" + std::to_string(i) + ".jpg", builder.Bytes()));
        }
        return list;
    }();
    return paths;
}

void Baseline(benchmark::State &state)
{
    const auto &paths = Photos();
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
    const auto &paths = Photos();
    TExif exif;
    for (auto _ : state) {
        for (const std::string &path : paths) {
            if (!exif.ReadFromFile(path) || exif.DateTimeOriginal.empty())
                state.SkipWithError("a photo was not read");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(Baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReadFromFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the usual table, then each benchmark's files per second (the mean over its
// repetitions) as a share of the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && items != run.counters.end()) {
                Rates[run.run_name.function_name].first += items->second.value;
                Rates[run.run_name.function_name].second += 1;
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto mean = [](const std::pair<double, int> &sum) { return sum.second ? sum.first / sum.second : 0.0; };
        const double baseline = mean(Rates["Baseline"]);
        for (const auto &[name, sum] : Rates)
            std::printf("%-14s %9.0f files/s  %6.1f %% of baseline (%d runs)\n", name.c_str(), mean(sum),
                        baseline > 0 ? 100.0 * mean(sum) / baseline : 0.0, sum.second);
    }

private:
    std::map<std::string, std::pair<double, int>> Rates; // sum of files per second, runs
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (const std::string &path : Photos()) // write the files and warm the page cache
        benchmark::DoNotOptimize(ReadWholeFile(path));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
