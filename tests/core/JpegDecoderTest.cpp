// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/JpegDecoder.h"

#include "JpegFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The gradient's red at column x of a picture decoded w wide.
int ExpectedRed(int x, int w)
{
    return w > 1 ? x * 255 / (w - 1) : 0;
}

} // namespace

TEST(JpegDecoder, DecodesAWholeFileAtFullSize)
{
    TempFolder folder;
    const std::string path = folder.Write("a.jpg", EncodeGradientJpeg(64, 48, 95));
    TDecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpegFile(path, image, error)) << error;
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(image.Height, 48);
    EXPECT_EQ(image.DecodedWidth, 64);
    EXPECT_EQ(image.DecodedHeight, 48);
    ASSERT_EQ(image.Rgb.size(), 64u * 48u * 3u);
    // Bottom-right pixel: red and green at their top, blue in the middle (JPEG is lossy).
    const std::uint8_t *last = &image.Rgb[(47 * 64 + 63) * 3];
    EXPECT_NEAR(last[0], 255, 8);
    EXPECT_NEAR(last[1], 255, 8);
    EXPECT_NEAR(last[2], 128, 8);
}

TEST(JpegDecoder, ReportsDamagedAndMissingFilesAsErrorsAndLeavesTheImageAlone)
{
    TempFolder folder;
    std::string cutHeader = EncodeGradientJpeg(32, 32);
    cutHeader.resize(40);
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"not-a-jpeg.jpg", "this is plain text, not a picture"},
        {"empty.jpg", ""},
        {"cut-in-header.jpg", cutHeader},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDecodedImage image;
        image.Width = 7;
        std::string error;
        EXPECT_FALSE(DecodeJpegFile(folder.Write(c.name, c.bytes), image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.Width, 7);
    }
    TDecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeJpegFile(folder.Dir() + "missing.jpg", image, error));
    EXPECT_NE(error.find("missing.jpg"), std::string::npos) << error;
}

TEST(JpegDecoder, ReducedDecodeKeepsTheFullSizeAndTheSamePicture)
{
    TempFolder folder;
    const std::string path = folder.Write("big.jpg", EncodeGradientJpeg(1600, 1200, 95));
    TDecodedImage image;
    std::string error;
    // A 240 x 141 panel: 1/8 gives 200 x 150, too narrow; 2/8 gives 400 x 300.
    ASSERT_TRUE(DecodeJpegFile(path, image, error, 240, 141)) << error;
    EXPECT_EQ(image.Width, 1600);
    EXPECT_EQ(image.Height, 1200);
    EXPECT_EQ(image.DecodedWidth, 400);
    EXPECT_EQ(image.DecodedHeight, 300);
    for (int x : {0, 100, 200, 399}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(image.Rgb[(150 * 400 + x) * 3], ExpectedRed(x, 400), 10);
    }
}

TEST(JpegDecoder, ScaleIsTheSmallestNotSmallerThanTheTarget)
{
    const struct {
        int width, height, targetWidth, targetHeight, eighths;
    } cases[] = {
        {1600, 1200, 0, 0, 8},       // no target: full size
        {1600, 1200, 200, 150, 1},   // exactly 1/8
        {1600, 1200, 201, 150, 2},   // one pixel more needs 2/8
        {1600, 1200, 4000, 3000, 8}, // larger than the picture: full size
        {6000, 4000, 1920, 1080, 3}, // 2250 x 1500
        {9, 9, 3, 3, 2},             // 1/8 of 9 rounds up to 2, 2/8 up to 3
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.targetWidth << "x"
                                        << c.targetHeight);
        EXPECT_EQ(JpegScaleEighths(c.width, c.height, c.targetWidth, c.targetHeight), c.eighths);
    }
}

// A preview no longer wanted stops the decode within a few rows and leaves the image alone.
TEST(JpegDecoder, CancelledDecodeStopsEarlyAndFails)
{
    TempFolder folder;
    const std::string path = folder.Write("big.jpg", EncodeGradientJpeg(640, 480));
    TDecodedImage image;
    image.Width = 7;
    std::string error;
    int asked = 0;
    EXPECT_FALSE(DecodeJpegFile(path, image, error, 0, 0, [&asked] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(image.Width, 7);
    EXPECT_FALSE(error.empty());
    // Never cancelled: asked once per 16 rows, and the picture is whole.
    asked = 0;
    ASSERT_TRUE(DecodeJpegFile(path, image, error, 0, 0, [&asked] { return ++asked < 0; })) << error;
    EXPECT_EQ(asked, 480 / 16);
    EXPECT_EQ(image.DecodedHeight, 480);
}

// A photo larger than the decoder's read block, whole, after other data in its file (a RAW's
// preview) and cut inside its scan: the same pixels wherever it starts, and a cut photo keeps
// the rows before the cut, as a card's half-written file should still show what it has.
TEST(JpegDecoder, PhotoReadAcrossBlocksGivesTheSamePixelsWholeShiftedOrCut)
{
    const std::string photo = EncodeGradientJpeg(1600, 1200, 95, 12);
    ASSERT_GT(photo.size(), 2u * 256 * 1024); // more than two read blocks
    TempFolder folder;
    TDecodedImage whole;
    std::string error;
    ASSERT_TRUE(DecodeJpegFile(folder.Write("whole.jpg", photo), whole, error)) << error;

    const std::string junk(300001, '\x5A');
    TDecodedImage shifted;
    ASSERT_TRUE(DecodeEmbeddedJpeg(folder.Write("shifted.raw", junk + photo), junk.size(), shifted, error, 0, 0))
        << error;
    EXPECT_EQ(shifted.Rgb, whole.Rgb);

    TDecodedImage cut;
    ASSERT_TRUE(DecodeJpegFile(folder.Write("cut.jpg", photo.substr(0, photo.size() / 2)), cut, error)) << error;
    ASSERT_EQ(cut.Rgb.size(), whole.Rgb.size());
    const std::size_t row = 1600 * 3;
    const std::size_t kept = 1200 / 4 * row; // the top quarter lies well before the cut
    EXPECT_TRUE(std::equal(cut.Rgb.begin(), cut.Rgb.begin() + std::ptrdiff_t(kept), whole.Rgb.begin()));
    EXPECT_NE(cut.Rgb, whole.Rgb);
}
