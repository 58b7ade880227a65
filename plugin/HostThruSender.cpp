#include "plugin/HostThruSender.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The channel and note of a note message, or -1.
    int noteKey (const uint8_t* data, int size) noexcept
    {
        const int kind = data[0] & 0xF0;
        return size == 3 && (kind == 0x80 || kind == 0x90) ? (data[0] & 0x0F) * 128 + data[1] : -1;
    }
}

void HostThruSender::beginBlock (const MIDI_PORTS_Control& ports, int delay, double sampleRate, double now) noexcept
{
    numWaiting = 0;
    leaveFree = ports.sendRoom() / 2;
    delayMs = delay;
    stampable = sampleRate > 0.0 && std::isfinite (now);
    msPerSample = stampable ? 1000.0 / sampleRate : 0.0;
    nowMs = now;
}

size_t HostThruSender::send (MIDI_PORTS_Control& ports, const uint8_t* data, int size, int samplePosition) noexcept
{
    if (size <= 0 || ! stampable)
        return 1;
    const size_t dropped = numWaiting == maxWaiting ? endBlock (ports) : 0;
    waiting[numWaiting++] = { data, size, MIDI_PORTS_Control::delayedStamp (samplePosition, delayMs, msPerSample, nowMs) };
    return dropped;
}

bool HostThruSender::take (const Waiting& w, size_t slots, size_t freeSlots, size_t reserve, size_t& numChanges) noexcept
{
    // Within the block's share; what ends a sound need not leave the reserve free. Past the share only
    // the end of a note still sounding goes. The thru filter passes no other message that ends a sound.
    const bool ending = MidiBytes::endsSound (w.data, w.size);
    const int key = noteKey (w.data, w.size);
    const size_t keep = leaveFree + (ending ? 0 : reserve);
    const bool fits = slots + keep <= freeSlots
                      || (ending && key >= 0 && sounding[(size_t) key] != 0 && slots <= freeSlots);
    if (fits && key >= 0)
    {
        changes[numChanges++] = { (uint16_t) key, sounding[(size_t) key] };
        sounding[(size_t) key] = ending ? 0 : 1;
    }
    return fits;
}

size_t HostThruSender::endBlock (MIDI_PORTS_Control& ports) noexcept
{
    if (numWaiting == 0)
        return 0;
    auto& queue = ports.getSendQueue();
    const size_t capacity = queue.capacity();
    leaveFree = std::min (leaveFree, capacity);

    size_t claimed = 0;
    OutputSendQueue::Vacancy seen;
    for (;;)
    {
        seen = queue.vacancy();
        if (! seen.accepting)
        {
            const size_t all = numWaiting;
            numWaiting = 0;
            return all;
        }
        size_t numChanges = 0;
        claimed = 0;
        for (size_t i = 0; i < numWaiting; ++i)
        {
            const size_t slots = OutputSendQueue::slotsFor ((size_t) waiting[i].size);
            taken[i] = slots <= capacity && take (waiting[i], slots, seen.freeSlots - claimed, queue.reservedSlots(), numChanges);
            if (taken[i])
                claimed += slots;
        }
        if (claimed == 0 || queue.claimAt (seen, claimed))
            break;
        // Another writer claimed meanwhile: decide again on what is free now.
        while (numChanges > 0)
        {
            const auto& c = changes[--numChanges];
            sounding[c.key] = c.before;
        }
    }

    size_t dropped = 0;
    auto position = seen.position;
    for (size_t i = 0; i < numWaiting; ++i)
    {
        if (taken[i])
            position += queue.writeClaimed (position, OutputSendQueue::Kind::message, waiting[i].stamp,
                                            waiting[i].data, (size_t) waiting[i].size);
        else
            ++dropped;
    }
    queue.countDropped (dropped);
    numWaiting = 0;
    return dropped;
}
