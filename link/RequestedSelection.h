#pragma once

#include <atomic>
#include <cstdint>

// A selection (a channel's program, the current multi) asked for from any thread and made later on
// the message thread. The latest request wins; and one that a newer write of the selection overtook
// before it was made is never made: the newer write asks again once it is sent, and until then what
// the older request would load (images, tables, what the pages show) is already out of date.
// Lock-free and allocation-free, for the audio thread and the host's parameter threads.
class RequestedSelection
{
public:
    // How many writes of the selection there have been: a request carries the count as it stood
    // before the value it asks for was read.
    using Generation = uint32_t;

    struct Request
    {
        int id = 0;            // 0: nothing to make
        Generation asOf = 0;
    };

    // A newer write of the selection: every request asked for before it is out of date.
    void written() noexcept                         { writes.fetch_add (1); }
    Generation generation() const noexcept          { return writes.load(); }
    bool isCurrent (Generation asOf) const noexcept { return writes.load() == asOf; }

    // Asks for id as of a generation taken before id was read; a later request replaces it.
    void ask (int id, Generation asOf) noexcept     { slot.store (((uint64_t) asOf << 32) | (uint32_t) id); }
    void drop() noexcept                            { slot.store (0); }

    // The request to make now, taken: none (id 0) when none waits or a newer write overtook it.
    Request take() noexcept
    {
        const auto asked = slot.exchange (0);
        const Request request { (int) (uint32_t) asked, (Generation) (asked >> 32) };
        return request.id != 0 && isCurrent (request.asOf) ? request : Request {};
    }

private:
    std::atomic<uint64_t> slot { 0 };   // generation in the high half, id in the low; 0 when none
    std::atomic<Generation> writes { 0 };
};
