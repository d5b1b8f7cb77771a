// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TCompanionFinder.h"
#include "core/TRunPlan.h"
#include "model/TFileInfoList.h"

#include <cstddef>
#include <cstdint>

class TFileOps;

// Makes a run's plan a part at a time: with companions, each group's sidecars are looked up
// anew (one read per folder); then every pending and failed record gets a fresh unique name;
// then each record, in list order, gets its step. A window handles its events between the
// parts, so that a list of 100,000 photos does not stop it for the whole plan; the command
// line makes it in one go. The plan is the same either way, as long as the list does not
// change while it is made.
class TPlanMaker {
public:
    // sidecars: where the groups look for their sidecars; nullptr without companions.
    TPlanMaker(TFileInfoList &list, TCompanionFinder *sidecars, TFileOps &fileOps);

    // Does the work of up to count more records; true once the plan is complete.
    bool Continue(std::size_t count);
    // False while the names are half given: the list would show names of two rebuilds if the
    // plan were given up then. Before the names and after them the plan can stop at any part.
    bool CanStop() const { return Phase != TPhase::Names; }
    // The plan, once Continue has returned true.
    TRunPlan TakePlan() { return std::move(Plan); }

    // For a run that takes its plan a batch at a time (a window's run of a long list, which
    // then never holds the whole plan beside the run's journal): does only the work before
    // the steps, up to count more records; true once the names are given.
    bool GiveNames(std::size_t count);
    // Once the names are given: the steps of the records [first, last) in list order, in
    // place of steps' contents. Each is the step the plan would hold, as long as the records
    // after first are as the names left them (a run changes a record only at its own step).
    void StepsOf(std::size_t first, std::size_t last, TRunPlan &steps) const;
    std::size_t StepCount() const { return static_cast<std::size_t>(List.Count()); }

private:
    enum class TPhase : std::uint8_t { Sidecars, Names, Steps, Done };

    // Continue and GiveNames: works through the phases before until, up to count records.
    bool Advance(std::size_t count, TPhase until);

    // What the run will do with the record, under the names just given, into step (whatever
    // it held before).
    void StepOf(TFileInfo *record, TPlanStep &step) const;

    TFileInfoList &List;
    TCompanionFinder *Sidecars;
    TFileOps &FileOps;
    TPhase Phase = TPhase::Sidecars;
    std::size_t Next = 0; // the next record of the Sidecars and Steps phases
    TFileInfoList::TRebuild Rebuild;
    TRunPlan Plan;
};
