// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TFileInfoList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The work list as a subject: its observers hold registrations, and neither the list nor a
// registration may be left pointing at the other, whichever goes first. Run under
// AddressSanitizer too, where a dangling pointer followed fails the test.
namespace {

std::unique_ptr<TFileInfo> Record(const std::string &baseName)
{
    auto record = std::make_unique<TFileInfo>();
    record->IsValid = true;
    record->Status = TFileStatus::fsPending;
    record->Dir = "/photos/";
    record->BaseName = baseName;
    record->Ext = ".jpg";
    return record;
}

// Logs "tag:base name" for every removal it hears of, and runs Then after logging it.
struct RemovalLog : IFileListObserver {
    RemovalLog(std::string tag, std::vector<std::string> &log) : Tag(std::move(tag)), Log(log) {}
    void ItemChanged(TFileInfo *record, TListChange change) override
    {
        if (change != TListChange::lcRemoved)
            return;
        Log.push_back(Tag + ":" + record->BaseName);
        if (Then)
            Then();
    }
    std::string Tag;
    std::vector<std::string> &Log;
    std::function<void()> Then;
};

} // namespace

TEST(ObserverRegistration, EndingFirstLeavesTheListTellingTheOthers)
{
    std::vector<std::string> log;
    TFileInfoList list;
    RemovalLog kept("kept", log);
    const TObserverRegistration keptTold = list.AddObserver(&kept);
    {
        auto gone = std::make_unique<RemovalLog>("gone", log);
        TObserverRegistration goneTold = list.AddObserver(gone.get());
        EXPECT_TRUE(goneTold.Registered());
        list.RemoveRecord(list.AddRecord(Record("A")));
        // The observer goes after its registration; the list must not reach it afterwards.
    }
    list.RemoveRecord(list.AddRecord(Record("B")));
    EXPECT_EQ(log, (std::vector<std::string>{"kept:A", "gone:A", "kept:B"}));
}

TEST(ObserverRegistration, OutlivingTheListEndsAsANoOp)
{
    std::vector<std::string> log;
    RemovalLog observer("o", log);
    TObserverRegistration told;
    {
        TFileInfoList list;
        told = list.AddObserver(&observer);
        list.AddRecord(Record("A"));
        list.AddRecord(Record("B"));
        EXPECT_TRUE(told.Registered());
    }
    // The observer heard of the records the list released at its end, and the registration
    // knows the list is gone.
    EXPECT_EQ(log, (std::vector<std::string>{"o:B", "o:A"}));
    EXPECT_FALSE(told.Registered());
    told.Reset();
    TObserverRegistration moved = std::move(told);
    EXPECT_FALSE(moved.Registered());
}

TEST(ObserverRegistration, MovedKeepsTheObserverAndResetEndsIt)
{
    std::vector<std::string> log;
    TFileInfoList list;
    RemovalLog observer("o", log);
    TObserverRegistration first = list.AddObserver(&observer);
    TObserverRegistration second = std::move(first);
    EXPECT_FALSE(first.Registered()); // NOLINT(bugprone-use-after-move): moved-from is empty
    first.Reset();                    // and ending it takes nothing out
    list.RemoveRecord(list.AddRecord(Record("A")));
    second.Reset();
    list.RemoveRecord(list.AddRecord(Record("B")));
    EXPECT_EQ(log, (std::vector<std::string>{"o:A"}));
}

// During one notification: an observer that ends its own registration, one that ends a later
// observer's, and one that registers a new observer. The walk goes on over the others; the one
// taken out is not told any more, the new one is told from the next change on.
TEST(ObserverRegistration, ChangesDuringANotificationTakeEffectAtOnceForRemovalsAndNextForAdditions)
{
    std::vector<std::string> log;
    TFileInfoList list;
    RemovalLog self("self", log);
    RemovalLog remover("remover", log);
    RemovalLog victim("victim", log);
    RemovalLog adder("adder", log);
    RemovalLog late("late", log);
    TObserverRegistration selfTold = list.AddObserver(&self);
    TObserverRegistration removerTold = list.AddObserver(&remover);
    TObserverRegistration victimTold = list.AddObserver(&victim);
    TObserverRegistration adderTold = list.AddObserver(&adder);
    TObserverRegistration lateTold;
    self.Then = [&] { selfTold.Reset(); };
    remover.Then = [&] { victimTold.Reset(); };
    adder.Then = [&] {
        if (!lateTold.Registered())
            lateTold = list.AddObserver(&late);
    };

    list.RemoveRecord(list.AddRecord(Record("A")));
    EXPECT_EQ(log, (std::vector<std::string>{"self:A", "remover:A", "adder:A"}));
    log.clear();
    list.RemoveRecord(list.AddRecord(Record("B")));
    EXPECT_EQ(log, (std::vector<std::string>{"remover:B", "adder:B", "late:B"}));
}

// A notification that causes another (an observer removing a record while told of a removal)
// closes the gaps only once the outer walk has ended.
TEST(ObserverRegistration, RemovalDuringANestedNotificationKeepsTheOuterWalkInPlace)
{
    std::vector<std::string> log;
    TFileInfoList list;
    RemovalLog first("first", log);
    RemovalLog second("second", log);
    RemovalLog third("third", log);
    TObserverRegistration firstTold = list.AddObserver(&first);
    TObserverRegistration secondTold = list.AddObserver(&second);
    const TObserverRegistration thirdTold = list.AddObserver(&third);
    TFileInfo *b = list.AddRecord(Record("B"));
    first.Then = [&] {
        if (!firstTold.Registered())
            return;
        firstTold.Reset();
        secondTold.Reset();
        list.RemoveRecord(b);
    };
    list.RemoveRecord(list.AddRecord(Record("A")));
    EXPECT_EQ(log, (std::vector<std::string>{"first:A", "third:B", "third:A"}));
}
