/*
 * Keeps keyboard messages of one to three bytes with their arrival stamps until the audio thread
 * takes them. push refuses other sizes, expires at most two stale entries from the front, then
 * appends. When the ring is full, appending drops the oldest entry. drainInto empties the ring
 * into scratch, skips and counts entries more than the lifetime older than the newest one taken,
 * and spreads the rest over the block by stamp.
 */
#include "link/HostBoundQueue.h"

#include <cmath>

bool HostBoundQueue::push (const juce::MidiMessage& message, uint32_t now) noexcept
{
    const int n = message.getRawDataSize();
    if (n <= 0 || n > 3)
        return false;

    // Two expiries per write are enough to keep up: each write adds one entry.
    Entry discarded;
    for (int i = 0; i < 2; ++i)
        if (! ring.popIf ([now] (uint32_t stamp) { return olderThanLifetime (stamp, now); }, discarded))
            break;

    Entry e {};
    std::memcpy (e.bytes, message.getRawData(), (size_t) n);
    e.size = (uint8_t) n;
    ring.pushDroppingOldest (e, now);
    return true;
}

int HostBoundQueue::placeInBlock (int64_t stamp, int64_t t0, int64_t t1, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0;
    // The +1 keeps t1 inside the block: with 512 samples, t0 0 and t1 9, the span is 10 and stamp
    // 9 lands at 461, while equal stamps all land at 0.
    const double span = (double) (t1 - t0) + 1.0;
    const double pos = std::nearbyint ((double) numSamples / span * (double) (stamp - t0));
    return (int) juce::jlimit (0.0, (double) (numSamples - 1), pos);
}

void HostBoundQueue::drainInto (juce::MidiBuffer& out, int numSamples) noexcept
{
    size_t count = 0;
    Entry e;
    uint32_t stamp = 0;
    // Bounded by scratch, which holds capacity entries, so one drain takes at most a full ring;
    // the predicate always accepts and records the stamp.
    while (count < scratch.size()
           && ring.popIf ([&stamp] (uint32_t s) { stamp = s; return true; }, e))
        scratch[count++] = { e, stamp };
    if (count == 0)
        return;

    // Offsets from the first entry, as signed differences modulo 2^32.
    const uint32_t first = scratch[0].stamp;
    const uint32_t newest = scratch[count - 1].stamp;
    // With first at 0xFFFFFFF0 and a later stamp of 0x10, the offset is 32 rather than a huge
    // negative.
    auto offsetOf = [first] (uint32_t s) { return (int64_t) (int32_t) (s - first); };

    int64_t t0 = 0, t1 = 0;
    size_t live = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Liveness is judged against the newest stamp taken, not the clock, so a drain that runs
        // late still delivers the latest burst.
        if (olderThanLifetime (scratch[i].stamp, newest))
            continue;
        const auto d = offsetOf (scratch[i].stamp);
        t0 = live == 0 ? d : std::min (t0, d);
        t1 = live == 0 ? d : std::max (t1, d);
        ++live;
    }
    if (live != count)
        expiredOnDrain.fetch_add (count - live, std::memory_order_relaxed);

    for (size_t i = 0; i < count; ++i)
    {
        const auto& s = scratch[i];
        if (! olderThanLifetime (s.stamp, newest))
            out.addEvent (s.entry.bytes, s.entry.size, placeInBlock (offsetOf (s.stamp), t0, t1, numSamples));
    }
}

void HostBoundQueue::clear() noexcept
{
    Entry e;
    while (ring.tryPop (e)) {}
}
