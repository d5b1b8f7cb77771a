// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/TObserverList.h"

#include <algorithm>
#include <utility>

// Keeps observer slots in place while they are being walked, and ties each to a registration that
// takes it out. Remove only empties a slot during a walk, and the end of the outermost walk erases
// the emptied ones.
void TObserverSlots::Remove(const void *observer)
{
    const auto slot = std::find(Slots.begin(), Slots.end(), observer);
    if (slot == Slots.end())
        return;
    if (Walks > 0) {
        *slot = nullptr;
        Gaps = true;
    } else {
        Slots.erase(slot);
    }
}

TObserverSlots::TWalkEnd::~TWalkEnd()
{
    // An inner walk must not close gaps: the outer one still goes by index.
    if (--Owner.Walks > 0 || !Owner.Gaps)
        return;
    Owner.Slots.erase(std::remove(Owner.Slots.begin(), Owner.Slots.end(), nullptr), Owner.Slots.end());
    Owner.Gaps = false;
}

TObserverRegistration::TObserverRegistration(std::weak_ptr<TObserverSlots> slots, void *observer)
    : Slots(std::move(slots)), Observer(observer)
{
}

TObserverRegistration::TObserverRegistration(TObserverRegistration &&other) noexcept
    : Slots(std::move(other.Slots)), Observer(std::exchange(other.Observer, nullptr))
{
}

TObserverRegistration &TObserverRegistration::operator=(TObserverRegistration &&other) noexcept
{
    if (this != &other) {
        // The registration held so far ends first; otherwise its observer would stay in the slots
        // with nothing left to remove it.
        Reset();
        Slots = std::move(other.Slots);
        Observer = std::exchange(other.Observer, nullptr);
    }
    return *this;
}

void TObserverRegistration::Reset()
{
    if (const std::shared_ptr<TObserverSlots> slots = Slots.lock(); slots && Observer)
        slots->Remove(Observer);
    Slots.reset();
    Observer = nullptr;
}
