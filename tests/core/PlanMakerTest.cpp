// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TPlanMaker.h"

#include "base/TFolderPattern.h"
#include "core/TRenameBatch.h"
#include "platform/FileOps.h"

#include "PendingRecord.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const TDateTimeParts Sept2008 = {2008, 9, 11, 14, 5, 9, 0}; // 20080911.140509
const TDateTimeParts Jan2009 = {2009, 1, 1, 0, 7, 3, 0};    // 20090101.000703

// A step as text, so that two plans compare field by field with a readable difference.
std::vector<std::string> Described(const TRunPlan &plan)
{
    std::vector<std::string> lines;
    for (const TPlanStep &step : plan) {
        std::string line = step.Record->BaseName + ": " + step.Source + " -> " + step.Target + " op "
                           + std::to_string(static_cast<int>(step.Operation)) + " folders " + step.NewFolders;
        for (const TPlanMember &member : step.Members)
            line += " | " + member.Source + " -> " + member.Target;
        lines.push_back(line);
    }
    return lines;
}

// A card of photos that share seconds and stems: groups with sidecars, counters, a photo that
// already bears its name and one without a date.
class PlanMaker : public testing::TestWithParam<const char *> {
protected:
    PlanMaker()
    {
        Batch.List().SetDatePattern("YYYYMMDD.HHMMSS");
        TFolderPattern folders;
        TFolderPattern::Parse(GetParam(), folders);
        Batch.List().SetFolderPattern(folders);
        AddPhoto("IMG_0001.JPG", Sept2008);
        AddPhoto("IMG_0001.CR2", Sept2008);
        Temp.Write("IMG_0001.xmp", "sidecar");
        AddPhoto("IMG_0002.jpg", Sept2008);
        AddPhoto("20080911.140509(0003).jpg", Sept2008);
        AddPhoto("IMG_0003.jpg", std::nullopt);
        AddPhoto("IMG_0004.jpg", Jan2009);
        Temp.Write("IMG_0004.jpg.xmp", "sidecar");
        AddPhoto("IMG_0005.jpg", Sept2008);
    }

    void AddPhoto(const std::string &name, std::optional<TDateTimeParts> date)
    {
        Temp.Write(name, name);
        ASSERT_TRUE(Batch.Add(NewPendingRecord(Temp.Dir(), name, date)));
    }

    TempFolder Temp;
    TFileOps Ops;
    TRenameBatch Batch{Ops};
};

TEST_P(PlanMaker, InPartsOfOneRecordMakesThePlanMadeAtOnce)
{
    const std::vector<std::string> atOnce = Described(Batch.MakePlan());
    ASSERT_EQ(atOnce.size(), 6u);

    TPlanMaker maker = Batch.StartPlan();
    int parts = 1;
    bool stoppableThroughout = true;
    while (!maker.Continue(1)) {
        ++parts;
        stoppableThroughout = stoppableThroughout && maker.CanStop();
    }
    EXPECT_EQ(Described(maker.TakePlan()), atOnce);
    // Sidecars, names and steps: a part per record each, and the names cannot be left half given.
    EXPECT_EQ(parts, 3 * 6);
    EXPECT_FALSE(stoppableThroughout);
    EXPECT_TRUE(maker.CanStop());
}

INSTANTIATE_TEST_SUITE_P(Folders, PlanMaker, testing::Values("", "YYYY/MM"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] ? "YearMonthFolders" : "InPlace");
                         });

} // namespace
