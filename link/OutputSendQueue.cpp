/*
 * A slot's sequence tells its state for position p: equal to p it is free to write, p+1 it holds
 * written bytes, p+numSlots it has been read and is free for the next lap. Writers claim positions
 * by advancing tail, whose top bit closes it to messages, then fill and publish each slot; the
 * reader checks a record's every slot before copying and frees them before advancing head.
 */
#include "link/OutputSendQueue.h"
#include "link/MidiBytes.h"

#include <juce_core/juce_core.h>
#include <algorithm>

OutputSendQueue::OutputSendQueue (size_t capacityInSlots, size_t reservedForEndings)
    : numSlots (capacityInSlots), mask (capacityInSlots - 1), numReserved (reservedForEndings), slots (capacityInSlots)
{
    // A power of two, so that positions map to slots with a mask.
    jassert ((capacityInSlots & mask) == 0);
    jassert (reservedForEndings < capacityInSlots);
}

bool OutputSendQueue::push (Kind kind, double stamp, const void* payload, size_t length, uint8_t flags,
                            size_t leaveFree) noexcept
{
    const size_t k = slotsFor (length);
    const bool ending = kind == Kind::message && MidiBytes::endsSound (static_cast<const uint8_t*> (payload), (int) length);
    // Example: with 16384 slots and 4096 reserved, a 3-byte message that ends no sound and has
    // leaveFree 0 needs k=1, keep=4096, so it goes only while 4097 slots are free; one that ends a
    // sound needs just one.
    const size_t keep = std::min (leaveFree, numSlots) + (ending ? 0 : numReserved);
    // Keeping k+keep within the capacity keeps the probe inside one lap of pos, where a slot's
    // sequence still tells free from full.
    if (k > numSlots || k + keep > numSlots || length > UINT32_MAX)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    const bool needsOpen = kind == Kind::message;
    auto claimed = tail.load (std::memory_order_relaxed);
    uint64_t pos = 0;
    for (;;)
    {
        // Only messages are refused while closed; other kinds still go in, and the exchange keeps
        // the closed bit as it found it.
        if (needsOpen && (claimed & closedBit) != 0)
            return false;
        pos = claimed & ~closedBit;

        // The reader frees slots in order, so the last slot of the run being free means all of it is;
        // the slot as many further on as are to stay free being free means those are too.
        const auto last = pos + k - 1;
        const auto probe = last + keep;
        const auto seq = sequenceOf (probe & mask);
        const auto diff = (int64_t) (seq - probe);
        // Equal: the probed slot is free for this lap, so the run is. Behind: the reader has not
        // freed it, the record does not fit. Ahead: another writer moved tail, so read it again.
        if (diff == 0)
        {
            if (tail.compare_exchange_weak (claimed, (claimed & closedBit) | (pos + k), std::memory_order_relaxed))
                break;
        }
        else if (diff < 0)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            claimed = tail.load (std::memory_order_relaxed);
        }
    }

    writeClaimed (pos, kind, stamp, payload, length, flags);
    return true;
}

OutputSendQueue::Run OutputSendQueue::beginRun() const noexcept
{
    // The read position first: the claimed position read after it is never behind it. Every slot
    // before the read position has been given back (pop frees a record's slots before moving it).
    const auto read = readPosition();
    const auto claimed = tail.load (std::memory_order_acquire);
    Run run;
    run.position = claimed & ~closedBit;
    const auto used = (size_t) (run.position - read);
    run.freeSlots = used < numSlots ? numSlots - used : 0;
    run.reserve = numReserved;
    run.capacity = numSlots;
    run.accepting = (claimed & closedBit) == 0;
    return run;
}

bool OutputSendQueue::Run::admit (const uint8_t* message, size_t length, size_t leaveFree, bool mayUseReserve) noexcept
{
    const size_t k = slotsFor (length);
    const bool ending = mayUseReserve && MidiBytes::endsSound (message, (int) length);
    const size_t keep = std::min (leaveFree, capacity) + (ending ? 0 : reserve);
    // The same rule as push, but counted against the free slots seen at beginRun plus what earlier
    // admits took, without touching slot sequences.
    if (! accepting || length > UINT32_MAX || k > capacity || taken + k + keep > freeSlots)
        return false;
    taken += k;
    return true;
}

bool OutputSendQueue::claim (const Run& run) noexcept
{
    if (! run.accepting || run.taken > run.freeSlots)
        return false;
    auto expected = run.position;
    // Expected is the bare position, so a tail moved by another writer, or carrying the closed
    // bit, fails the exchange.
    return tail.compare_exchange_strong (expected, run.position + run.taken, std::memory_order_relaxed);
}

size_t OutputSendQueue::writeClaimed (uint64_t pos, Kind kind, double stamp, const void* payload, size_t length,
                                      uint8_t flags) noexcept
{
    const size_t k = slotsFor (length);
    const Header header { kind, flags, 0, (uint32_t) length, stamp };
    const auto* src = static_cast<const uint8_t*> (payload);
    size_t done = 0;
    for (size_t i = 0; i < k; ++i)
    {
        auto& slot = slots[(pos + i) & mask];
        size_t room = slotBytes;
        uint8_t* dst = slot.bytes;
        if (i == 0)
        {
            std::memcpy (dst, &header, sizeof (header));
            dst += sizeof (header);
            room = firstSlotPayload;
        }
        // With a 16-byte header, 8 payload bytes fit in the first slot: a 20-byte record takes 2
        // slots, 8 bytes then 12.
        const size_t n = std::min (room, length - done);
        if (n > 0)
            std::memcpy (dst, src + done, n);
        done += n;
        // Published slot by slot, so pop never copies a half-written record.
        setSequence ((pos + i) & mask, pos + i + 1);
    }
    return k;
}

bool OutputSendQueue::pop (Header& header, std::vector<uint8_t>& payload)
{
    const auto pos = head.load (std::memory_order_relaxed);
    auto& first = slots[pos & mask];
    if (sequenceOf (pos & mask) != pos + 1)
        return false;

    std::memcpy (&header, first.bytes, sizeof (header));
    const size_t k = slotsFor (header.length);

    // A writer may still be filling the later slots of its run: come back for the record later.
    for (size_t i = 1; i < k; ++i)
        if (sequenceOf ((pos + i) & mask) != pos + i + 1)
            return false;

    payload.resize (header.length);
    size_t done = 0;
    for (size_t i = 0; i < k; ++i)
    {
        auto& slot = slots[(pos + i) & mask];
        const uint8_t* src = slot.bytes;
        size_t room = slotBytes;
        if (i == 0)
        {
            src += sizeof (Header);
            room = firstSlotPayload;
        }
        const size_t n = std::min (room, (size_t) header.length - done);
        if (n > 0)
            std::memcpy (payload.data() + done, src, n);
        done += n;
        // Frees the slot for the next lap; head moves only after all are freed, which beginRun
        // relies on.
        setSequence ((pos + i) & mask, pos + i + numSlots);
    }
    head.store (pos + k, std::memory_order_release);
    return true;
}
