// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/TextCompare.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextCompare, FoldsOnlyAsciiLettersByteByByte)
{
    EXPECT_EQ(CompareTextBlind("IMG_1.jpg", "img_1.JPG"), 0);
    EXPECT_TRUE(SameTextBlind("/Photos/A.JPG", "/photos/a.jpg"));
    // Multi-byte characters must match byte for byte: "照" and "片" differ in one byte.
    EXPECT_FALSE(SameTextBlind("\xE7\x85\xA7", "\xE7\x89\x87"));
    // Non-ASCII bytes are not folded even when they look like Latin letters.
    EXPECT_FALSE(SameTextBlind("\xC3\xA9", "\xC3\x89"));
    // '_' (0x5F) sorts after the folded letters (A-Z are 0x41-0x5A), as the byte-wise rule says.
    EXPECT_LT(CompareTextBlind("a", "_"), 0);
}

TEST(TextCompare, ShorterPrefixSortsFirstAndDifferentLengthsNeverMatch)
{
    EXPECT_LT(CompareTextBlind("abc", "ABCD"), 0);
    EXPECT_GT(CompareTextBlind("ABCD", "abc"), 0);
    EXPECT_FALSE(SameTextBlind("abc", "abcd"));
    EXPECT_LT(CompareTextBlind("", "a"), 0);
    EXPECT_EQ(UpperCaseAscii("a\xE7\x85\xA7z.jpg"), "A\xE7\x85\xA7Z.JPG");
}

// Long texts are passed over a word at a time: a difference, or a difference of letter case
// alone, must count the same at every place, within a word or across two, and a byte above
// 0x7F must still sort as the larger one.
TEST(TextCompare, LongTextsCompareAsByteByByteAtEveryPlace)
{
    const std::string base = "IMG_20190701_120000_burst.jpg";
    for (std::size_t at = 0; at < base.size(); ++at) {
        SCOPED_TRACE(at);
        std::string later = base, folded = base, high = base;
        later[at] = static_cast<char>(base[at] + 1);
        folded[at] = static_cast<char>(base[at] >= 'a' && base[at] <= 'z' ? base[at] - 32 : base[at]);
        high[at] = '\xE7';
        EXPECT_LT(CompareTextBlind(base, later), 0);
        EXPECT_GT(CompareTextBlind(later, base), 0);
        EXPECT_EQ(CompareTextBlind(base, folded), 0);
        EXPECT_TRUE(SameTextBlind(folded, base));
        EXPECT_LT(CompareTextBlind(base, high), 0);
        // Cut there: the shorter text sorts first, whatever its letter case.
        EXPECT_LT(CompareTextBlind(folded.substr(0, at), base), 0);
    }
}
