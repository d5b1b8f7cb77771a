// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/Version.h"

#include <gtest/gtest.h>

#include <regex>

// The whole version string must be four runs of digits joined by dots.
TEST(VersionNumber, HasFourDecimalParts)
{
    EXPECT_TRUE(std::regex_match(VersionNumber(), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << VersionNumber();
}
