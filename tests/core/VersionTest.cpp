// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/Version.h"

#include <gtest/gtest.h>

#include <regex>

TEST(VersionText, HasFourDecimalPartsAfterTheLabel)
{
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex(R"(Ver: \d+\.\d+\.\d+\.\d+)"))) << VersionText();
}
