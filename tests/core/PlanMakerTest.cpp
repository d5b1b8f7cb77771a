// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TPlanMaker.h"

#include "base/TFolderPattern.h"
#include "core/TRenameBatch.h"
#include "platform/FileOps.h"

#include "PendingRecord.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    // Sidecars, names and steps: a part per record each at least (the order of the names is
    // found in parts of its own before them), and the names cannot be left half given.
    EXPECT_GE(parts, 3 * 6);
    EXPECT_FALSE(stoppableThroughout);
    EXPECT_TRUE(maker.CanStop());
}

// A step as text without its record's names, which the run changes once the step is done.
std::string StepText(const TPlanStep &step)
{
    std::string text = step.Source + " -> " + step.Target + " op " + std::to_string(static_cast<int>(step.Operation))
                       + " folders " + step.NewFolders;
    for (const TPlanMember &member : step.Members)
        text += " | " + member.Source + " -> " + member.Target;
    return text;
}

// The steps of the plan made at once, then the steps a run given the names alone makes as it
// reaches them, each with the file at its target afterwards when it moved.
void ExpectRunFollowsThePlanMadeAtOnce(TRenameBatch &batch)
{
    std::vector<std::string> planned;
    for (const TPlanStep &step : batch.MakePlan())
        planned.push_back(StepText(step));

    TPlanMaker maker = batch.StartPlan();
    while (!maker.GiveNames(1))
        continue;
    std::vector<std::string> run;
    std::vector<std::string> moved;
    const TRunResult result = batch.Perform(
        maker, {nullptr, nullptr, [&](const TPlanStep &step, const TStepResult &outcome, int, int) {
                    run.push_back(StepText(step));
                    if (outcome.Outcome == TStepOutcome::soRenamed || outcome.Outcome == TStepOutcome::soCopied)
                        moved.push_back(step.Target);
                }});

    EXPECT_EQ(run, planned);
    EXPECT_EQ(result.Total, static_cast<int>(planned.size()));
    EXPECT_EQ(result.Succeeded + result.Ignored + result.Failed, result.Total);
    EXPECT_EQ(static_cast<int>(moved.size()), result.Succeeded);
    for (const std::string &target : moved)
        EXPECT_TRUE(std::filesystem::exists(target)) << target;
}

TEST_P(PlanMaker, ARunMakingItsStepsAsItGoesRenamesAsThePlanMadeAtOnce)
{
    ExpectRunFollowsThePlanMadeAtOnce(Batch);
}

TEST_P(PlanMaker, ARunMakingItsStepsAsItGoesCopiesAsThePlanMadeAtOnce)
{
    std::filesystem::create_directories(Temp.Path() / "save");
    Batch.List().SetSaveDir(Temp.Dir() + "save/");
    ExpectRunFollowsThePlanMadeAtOnce(Batch);
}

INSTANTIATE_TEST_SUITE_P(Folders, PlanMaker, testing::Values("", "YYYY/MM"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] ? "YearMonthFolders" : "InPlace");
                         });

// More photos than a run announces at once, all of one second: every name has its counter, so a
// step made for the wrong record, or a batch made twice or skipped, shows in the names.
TEST(PlanMakerBatches, ARunOfSeveralBatchesRenamesEveryPhotoAsThePlanMadeAtOnce)
{
    TempFolder temp;
    TFileOps ops;
    TRenameBatch batch(ops);
    batch.List().SetDatePattern("YYYYMMDD.HHMMSS");
    for (int i = 0; i < 2500; ++i) {
        const std::string name = "IMG_" + std::to_string(10000 + i) + ".jpg";
        temp.Write(name, name);
        ASSERT_TRUE(batch.Add(NewPendingRecord(temp.Dir(), name, Sept2008)));
    }
    ExpectRunFollowsThePlanMadeAtOnce(batch);
    EXPECT_TRUE(std::filesystem::exists(temp.Dir() + "20080911.140509(2500).jpg"));
}

} // namespace
