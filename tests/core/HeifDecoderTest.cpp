// SPDX-License-Identifier: GPL-3.0-or-later
// The HEIF decoder's reduced copies, decoded by the preview's own HEVC decoders where libheif
// lets them, against libheif's own decode of the whole photo reduced here.

#include "platform/CodecModule.h"

#include "HeifFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The mean of the full picture's pixels that result pixel (x, y) of a width x height copy
// covers, channel c.
int BoxMean(const TDecodedImage &full, int width, int height, int x, int y, int c)
{
    const int left = int(std::int64_t(x) * full.DecodedWidth / width);
    const int right = std::max(left + 1, int(std::int64_t(x + 1) * full.DecodedWidth / width));
    const int top = int(std::int64_t(y) * full.DecodedHeight / height);
    const int bottom = std::max(top + 1, int(std::int64_t(y + 1) * full.DecodedHeight / height));
    long sum = 0;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            sum += full.Rgb[(std::size_t(row) * std::size_t(full.DecodedWidth) + std::size_t(column)) * 3 + c];
    return int(sum / ((bottom - top) * (right - left)));
}

struct THeifReduction {
    const char *Name;
    int Width, Height, TargetWidth, TargetHeight, ReducedWidth, ReducedHeight;
    bool Bt709VideoRange = false;
};

class HeifReducedDecode : public testing::TestWithParam<THeifReduction> {};

} // namespace

// Colours, orientation and size as libheif's own decoder gives them: a swapped or misread
// chroma plane, a wrong matrix or range, or a picture turned or cut differently would show as
// a large difference; leaving out the in-loop filters only as a small one.
TEST_P(HeifReducedDecode, MatchesTheWholePhotoReduced)
{
    const THeifReduction &c = GetParam();
    const std::string heif = EncodeHeif(c.Width, c.Height, {}, 0, false, c.Bt709VideoRange);
    if (heif.empty())
        GTEST_SKIP() << "libheif has no encoder here";
    std::string error;
    const TCodecEntries *codecs = LoadCodecModule(error);
    ASSERT_NE(codecs, nullptr) << error;
    TempFolder folder;
    const std::string path = folder.Write("IMG_0001.HEIC", heif);
    TDecodedImage full, reduced;
    ASSERT_TRUE(codecs->DecodeHeif(path, full, error, 0, 0)) << error;
    ASSERT_TRUE(codecs->DecodeHeif(path, reduced, error, c.TargetWidth, c.TargetHeight)) << error;
    ASSERT_EQ(full.DecodedWidth, c.Width);
    ASSERT_EQ(full.DecodedHeight, c.Height);
    EXPECT_EQ(reduced.Width, c.Width);
    EXPECT_EQ(reduced.Height, c.Height);
    ASSERT_EQ(reduced.DecodedWidth, c.ReducedWidth);
    ASSERT_EQ(reduced.DecodedHeight, c.ReducedHeight);

    long total = 0;
    int largest = 0;
    for (int y = 0; y < c.ReducedHeight; ++y)
        for (int x = 0; x < c.ReducedWidth; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                const int got = reduced.Rgb[(std::size_t(y) * std::size_t(c.ReducedWidth) + std::size_t(x)) * 3
                                            + std::size_t(channel)];
                const int difference = std::abs(got - BoxMean(full, c.ReducedWidth, c.ReducedHeight, x, y, channel));
                total += difference;
                largest = std::max(largest, difference);
            }
    EXPECT_LE(double(total) / (c.ReducedWidth * c.ReducedHeight * 3), 1.5);
    EXPECT_LE(largest, 12);
}

INSTANTIATE_TEST_SUITE_P(
    Reductions, HeifReducedDecode,
    testing::Values(THeifReduction{"LessThanFourTimesWithInLoopFilters", 1600, 1200, 640, 400, 640, 480},
                    THeifReduction{"EightTimesWithoutInLoopFilters", 1600, 1200, 200, 100, 200, 150},
                    THeifReduction{"StreamSaysBt709InVideoRange", 1600, 1200, 200, 100, 200, 150, true},
                    // Coded padded to whole blocks, with 375 chroma rows.
                    THeifReduction{"SizeNotInWholeBlocks", 1000, 750, 200, 100, 200, 150},
                    // libheif writes an odd size as a grid of one padded tile, which its own
                    // decoder decodes: a reduction by an odd factor.
                    THeifReduction{"OddSizeInAOneTileGrid", 1001, 751, 200, 100, 200, 151}),
    [](const testing::TestParamInfo<THeifReduction> &info) { return std::string(info.param.Name); });
