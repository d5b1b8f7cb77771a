// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TPlanMaker.h"

#include "base/CompanionKinds.h"
#include "base/TextCompare.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <string_view>

TPlanMaker::TPlanMaker(TFileInfoList &list, TCompanionFinder *sidecars, TFileOps &fileOps)
    : List(list), Sidecars(sidecars), FileOps(fileOps)
{
    // Sidecars come and go between rebuilds (an editor writes one): the groups look again,
    // before the counter looks for a name free for every member.
    if (Sidecars)
        Sidecars->Forget();
}

bool TPlanMaker::Continue(std::size_t count)
{
    return Advance(count, TPhase::Done);
}

bool TPlanMaker::GiveNames(std::size_t count)
{
    return Advance(count, TPhase::Steps);
}

void TPlanMaker::StepsOf(std::size_t first, std::size_t last, TRunPlan &steps) const
{
    // Made over the steps of the part before: their texts keep their room.
    steps.resize(last - first);
    for (std::size_t i = first; i < last; ++i)
        StepOf(List.Item(static_cast<int>(i)), steps[i - first]);
}

bool TPlanMaker::Advance(std::size_t count, TPhase until)
{
    // The folders the sidecars and the counter read are opened once for the part and looked
    // in relative to their descriptors, not by their whole path each time (a deep tree's
    // would be walked from the top for every folder). They are let go after the part, so
    // that a window between parts keeps no folder of a card busy.
    const TFileOps::TKeepFolders keep(FileOps, TFileOps::TFolderLinks::Follow);
    const auto records = static_cast<std::size_t>(List.Count());
    while (Phase < until && count > 0) {
        switch (Phase) {
        case TPhase::Sidecars: {
            if (!Sidecars)
                Next = records;
            for (const std::size_t end = std::min(records, Next + count); Next < end; ++Next, --count) {
                TFileInfo *record = List.Item(static_cast<int>(Next));
                if (GroupRank(record->Ext) >= 0)
                    Sidecars->FindSidecars(*record, FileOps);
            }
            if (Next == records) {
                Phase = TPhase::Names;
                List.StartRebuild(Rebuild);
            }
            break;
        }
        case TPhase::Names: {
            const std::size_t before = Rebuild.Worked;
            const bool given = List.ContinueRebuild(Rebuild, count);
            count -= std::min(count, Rebuild.Worked - before);
            if (given) {
                Phase = TPhase::Steps;
                Next = 0;
            }
            break;
        }
        case TPhase::Steps: {
            if (Next == 0)
                Plan.reserve(records);
            for (const std::size_t end = std::min(records, Next + count); Next < end; ++Next, --count)
                StepOf(List.Item(static_cast<int>(Next)), Plan.emplace_back());
            if (Next == records)
                Phase = TPhase::Done;
            break;
        }
        case TPhase::Done:
            break;
        }
    }
    return Phase >= until;
}

void TPlanMaker::StepOf(TFileInfo *record, TPlanStep &step) const
{
    step.Record = record;
    step.Source.assign(record->Dir).append(record->BaseName).append(record->Ext);
    // The target folder is built in the target's own text, which keeps its room from the step
    // before: no memory per photo.
    List.TargetFolder(*record, step.Target);
    const std::size_t folderLength = step.Target.size();
    if (!record->NewFolder.empty() && step.Target != record->Dir)
        step.NewFolders.assign(record->NewFolder);
    else
        step.NewFolders.clear();
    step.Target.append(record->NewBaseName).append(record->Ext);
    const std::string_view folder = std::string_view(step.Target).substr(0, folderLength);
    step.Refusal = {};
    step.Members.clear();
    step.Operation = SameTextBlind(step.Source, step.Target) ? TPlanOperation::poLeaveAlone
                     : List.GetSaveDir().empty()             ? TPlanOperation::poRename
                                                             : TPlanOperation::poCopy;
    if (step.Operation == TPlanOperation::poCopy && List.CopiedAlready(*record))
        step.Operation = TPlanOperation::poAlreadyThere;
    // A photo to be named after a file date it does not have (outside 1980-2107) keeps its
    // name in the list; the run fails it rather than move it under that name.
    if (List.LacksFileDateForName(*record)) {
        step.Operation = TPlanOperation::poRefuse;
        step.Refusal = TFailure::Of(TFailReason::frNoFileDate);
    }
    // A link names another file: renaming it would move the link and leave it dangling, and
    // renaming through it would reach out of the folders given. It stays, its group with it.
    if (record->IsLink) {
        step.Operation = TPlanOperation::poSkipLink;
        step.Target = step.Source;
        step.NewFolders.clear();
        return;
    }
    for (TCompanion &member : record->Companions)
        step.Members.push_back({&member, record->Dir + member.Name,
                                std::string(folder).append(record->NewBaseName).append(member.Suffix)});
}
