// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The observers a subject tells of its changes, as untyped pointers; TObserverList gives them
// their type. Kept in a block of its own, shared with nobody but watched by the registrations,
// so that a registration whose subject is gone finds the block gone too and does nothing.
class TObserverSlots {
public:
    void Add(void *observer) { Slots.push_back(observer); }
    // Takes one registration of the observer out. During a walk its slot is only emptied, so
    // that the walk's places stay where they are; the walk's end closes the gaps.
    void Remove(const void *observer);

    // Calls tell(observer) for every observer registered when the walk begins, in the order of
    // registration. One removed during the walk (by itself or by another) is not told from
    // then on; one added during the walk is told from the next walk on.
    template <class TTell> void ForEach(TTell &&tell)
    {
        const std::size_t count = Slots.size();
        ++Walks;
        const TWalkEnd end{*this};
        for (std::size_t i = 0; i < count; ++i)
            if (Slots[i])
                tell(Slots[i]);
    }

private:
    // Ends a walk however it ends, a throwing observer included.
    struct TWalkEnd {
        TObserverSlots &Owner;
        ~TWalkEnd();
    };

    std::vector<void *> Slots;
    int Walks = 0;     // walks under way: a notification may cause another
    bool Gaps = false; // slots emptied during a walk
};

// One observer's registration with a subject, returned by the subject's AddObserver and held by
// whoever registered it: the observer hears of changes while the registration lives, and its
// end (or Reset) takes the observer out. Whichever of the two goes first, neither is left
// pointing at the other: a registration that outlives its subject does nothing when it ends.
// Move-only; used on the thread the subject tells its observers on.
class TObserverRegistration {
public:
    TObserverRegistration() = default;
    TObserverRegistration(std::weak_ptr<TObserverSlots> slots, void *observer);
    TObserverRegistration(TObserverRegistration &&other) noexcept;
    TObserverRegistration &operator=(TObserverRegistration &&other) noexcept;
    TObserverRegistration(const TObserverRegistration &) = delete;
    TObserverRegistration &operator=(const TObserverRegistration &) = delete;
    ~TObserverRegistration() { Reset(); }

    // The observer hears of no change from here on.
    void Reset();
    // Whether the observer is registered with a subject that still exists.
    bool Registered() const { return Observer && !Slots.expired(); }

private:
    std::weak_ptr<TObserverSlots> Slots;
    void *Observer = nullptr;
};

// A subject's observers of one interface.
template <class TObserver> class TObserverList {
public:
    // Registers the observer (again, if it is already: it is then told twice) until the
    // registration ends.
    [[nodiscard]] TObserverRegistration Add(TObserver *observer)
    {
        Slots->Add(observer);
        return TObserverRegistration(Slots, observer);
    }
    // Calls tell(observer) for every observer, as TObserverSlots::ForEach does.
    template <class TTell> void Notify(TTell &&tell)
    {
        Slots->ForEach([&tell](void *observer) { tell(*static_cast<TObserver *>(observer)); });
    }

private:
    std::shared_ptr<TObserverSlots> Slots = std::make_shared<TObserverSlots>();
};
