#include "plugin/HostThruSender.h"
#include "link/BlockTimeline.h"
#include "link/MIDI_PORTS_Control.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The channel and note of a note-off (or a note-on at velocity 0), or -1.
    int endedKey (const uint8_t* data, int size) noexcept
    {
        const int kind = data[0] & 0xF0;
        return size == 3 && (kind == 0x80 || (kind == 0x90 && data[2] == 0)) ? (data[0] & 0x0F) * 128 + data[1] : -1;
    }

    // The channel and note of a note-on that strikes, or -1.
    int struckKey (const uint8_t* data, int size) noexcept
    {
        return size == 3 && (data[0] & 0xF0) == 0x90 && data[2] != 0 ? (data[0] & 0x0F) * 128 + data[1] : -1;
    }
}

void HostThruSender::beginBlock (const MIDI_PORTS_Control& ports, const BlockTimeline& blocks, int delay) noexcept
{
    numWaiting = 0;
    leaveFree = ports.sendRoom() / 2;
    delayMs = delay;
    timeline = &blocks;
}

double HostThruSender::stampOfBlockStart (const BlockTimeline& blocks) const noexcept
{
    return std::max (blocks.blockStart(), lastStamp.load (std::memory_order_relaxed));
}

size_t HostThruSender::send (MIDI_PORTS_Control& ports, const uint8_t* data, int size, int samplePosition) noexcept
{
    if (size <= 0 || timeline == nullptr)
        return 1;
    const size_t dropped = numWaiting == maxWaiting ? endBlock (ports) : 0;
    const double stamp = std::max (timeline->delayed (samplePosition, delayMs), lastStamp.load (std::memory_order_relaxed));
    lastStamp.store (stamp, std::memory_order_relaxed);
    waiting[numWaiting++] = { data, size, stamp };
    return dropped;
}

size_t HostThruSender::endBlock (MIDI_PORTS_Control& ports) noexcept
{
    if (numWaiting == 0)
        return 0;
    auto& queue = ports.getSendQueue();

    OutputSendQueue::Run run;
    for (;;)
    {
        run = queue.beginRun();
        if (! run.isAccepting())
        {
            const size_t all = numWaiting;
            numWaiting = 0;
            return all;
        }
        size_t numChanges = 0;
        for (size_t i = 0; i < numWaiting; ++i)
        {
            // Within the block's share anything goes but into the reserve. Past the share only the
            // end of a note still sounding goes; the thru filter passes no other message that ends a sound.
            const auto& w = waiting[i];
            const int ended = endedKey (w.data, w.size), struck = struckKey (w.data, w.size);
            const bool endsNote = ended >= 0 && sounding[(size_t) ended].load (std::memory_order_relaxed) != 0;
            taken[i] = run.admit (w.data, (size_t) w.size, endsNote ? 0 : leaveFree, endsNote);
            if (! taken[i] || (ended < 0 && struck < 0))
                continue;
            const int key = ended >= 0 ? ended : struck;
            changes[numChanges++] = { (uint16_t) key, sounding[(size_t) key].load (std::memory_order_relaxed) };
            sounding[(size_t) key].store (struck >= 0 ? 1 : 0, std::memory_order_relaxed);
        }
        if (run.slots() == 0 || queue.claim (run))
            break;
        // Another writer claimed meanwhile: decide again on what is free now.
        while (numChanges > 0)
        {
            const auto& c = changes[--numChanges];
            sounding[c.key].store (c.before, std::memory_order_relaxed);
        }
    }

    size_t dropped = 0;
    auto position = run.start();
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

int HostThruSender::endSoundingNotes (MIDI_PORTS_Control& ports) noexcept
{
    // At once, or after the last stamp given when that lies ahead (blocks handed over ahead of time).
    const double now = ports.sendClockNow();
    const double stamp = std::max (std::isfinite (now) ? now : 0.0, lastStamp.load (std::memory_order_relaxed));
    int ended = 0;
    for (size_t key = 0; key < sounding.size(); ++key)
    {
        if (sounding[key].exchange (0, std::memory_order_relaxed) == 0)
            continue;
        const uint8_t off[] { (uint8_t) (0x80 | (key / 128)), (uint8_t) (key % 128), 0 };
        ended += ports.getSendQueue().push (OutputSendQueue::Kind::message, stamp, off, sizeof (off)) ? 1 : 0;
    }
    lastStamp.store (stamp, std::memory_order_relaxed);
    return ended;
}
