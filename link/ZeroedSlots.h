#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

// The slots of a fixed-size ring, in storage that costs nothing until a slot is first used: the
// system hands out zero-filled pages as they are touched, and nothing is written at construction.
// Rings sized for a second of dense MIDI are hundreds of kilobytes, which a plug-in that is only
// scanned or loaded and closed would otherwise fault in page by page at every start.
//
// A slot is an aggregate of atomics and plain data whose all-zero bytes are its initial state: a
// ring's turn counter is kept relative to the slot's own index for that (see the rings).
template <typename Slot>
class ZeroedSlots
{
    static_assert (std::is_aggregate_v<Slot> && std::is_trivially_destructible_v<Slot>);

public:
    explicit ZeroedSlots (size_t count) : slots (static_cast<Slot*> (std::calloc (count, sizeof (Slot))))
    {
        if (slots == nullptr)
            throw std::bad_alloc();
    }

    ~ZeroedSlots() { std::free (slots); }

    Slot& operator[] (size_t index) noexcept               { return slots[index]; }
    const Slot& operator[] (size_t index) const noexcept   { return slots[index]; }

    ZeroedSlots (const ZeroedSlots&) = delete;
    ZeroedSlots& operator= (const ZeroedSlots&) = delete;

private:
    Slot* const slots;
};
