#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <cstddef>
#include <cstdint>

#include "plugin/HostEventBudget.h"

// The host's MIDI events as the VST 2 host hands them over, before the framework's wrapper copies
// them into its MIDI buffer. That buffer keeps each event's size in 16 bits and steps over events by
// their size plus six bytes, also in 16 bits: an event it would keep at 65,530 bytes or more wraps
// that step (the block hangs or reads past its end). Such events never reach it: they are dropped
// whole here, and counted, so nothing of them reaches the keyboard either.
//
// The buffer also sorts each event in by walking every event it holds, so a block's cost grows with
// the square of its events, and it grows its storage on the audio thread. A block therefore costs at
// most the steps and bytes of HostEventBudget.h, whatever the host sends and however many lists it
// sends them in; what does not fit is dropped whole and counted too.
namespace HostEventFilter
{
    // The tag of the vendor-specific call that tells the processor how many events were dropped
    // (the value); the processor answers the same tag with a null value with its count so far.
    constexpr int32_t droppedEventsTag = 0x5A745A44;   // 'ZtZD'

    // How many bytes of the data the framework's buffer would keep for an event: a system-exclusive
    // event up to and with its first F7, a meta event (FF) by its own length field, a channel or
    // system message by its status; 0 for data that starts with a data byte.
    int storedLength (const uint8_t* data, int64_t size) noexcept;

    // Whether the framework can take the event as it is. Null events and events of other types pass
    // (the framework skips them); a system-exclusive event without data, or one that would be kept
    // at more than largestCarried bytes, does not.
    bool isCarried (const VstEvent* event) noexcept;

    // What the framework's buffer would keep of the event: -1 when it cannot carry it, 0 when it skips
    // it (a null event, another type, data that starts with a data byte), else the data bytes. Reads
    // at most largestCarried + 1 bytes of a dump; scanned gets how many it may have read.
    int keptLength (const VstEvent* event, int64_t& scanned) noexcept;

    // Whether the event goes on within the budget, which takes its steps and bytes.
    struct Tally
    {
        int events = 0;
        int64_t bytes = 0, steps = 0;
    };
    bool admit (const VstEvent* event, Tally& tally) noexcept;

    // Hands the events to deliver in order, leaving out those the framework cannot carry and those
    // that do not fit what is left of the block's budget (which takes what is handed on). When none is
    // left out, deliver gets the host's own list; otherwise it gets lists of its own, built on the
    // stack in parts of at most chunkSize events (the framework adds each part to the block).
    // Allocates nothing; linear in the list. Returns the number of events left out.
    constexpr size_t chunkSize = 128;
    template <typename Deliver>
    int forward (const VstEvents* events, BlockBudget& budget, Deliver&& deliver) noexcept;

    // The same with a budget of its own: the one list is the block.
    template <typename Deliver>
    int forward (const VstEvents* events, Deliver&& deliver) noexcept
    {
        BlockBudget budget;
        return forward (events, budget, deliver);
    }
}

template <typename Deliver>
int HostEventFilter::forward (const VstEvents* events, BlockBudget& budget, Deliver&& deliver) noexcept
{
    if (events == nullptr || events->numEvents <= 0)
    {
        if (events != nullptr)
            deliver (events);
        return 0;
    }

    const int n = events->numEvents;
    const Tally start { budget.events.load (std::memory_order_relaxed), budget.bytes.load (std::memory_order_relaxed),
                        budget.steps.load (std::memory_order_relaxed) };
    // Once the steps are spent the rest is dropped unread.
    auto tally = start;
    int dropped = 0;
    for (int i = 0; i < n; ++i)
    {
        if (tally.steps >= maxStepsPerBlock)
        {
            dropped += n - i;
            break;
        }
        if (! admit (events->events[i], tally))
            ++dropped;
    }
    budget.events.store (tally.events, std::memory_order_relaxed);
    budget.bytes.store (tally.bytes, std::memory_order_relaxed);
    budget.steps.store (tally.steps, std::memory_order_relaxed);
    if (dropped == 0)
    {
        deliver (events);
        return 0;
    }

    // The same choices again, from the same start.
    alignas (VstEvents) unsigned char storage[sizeof (VstEvents) + chunkSize * sizeof (VstEvent*)] {};
    auto* part = reinterpret_cast<VstEvents*> (storage);
    part->numEvents = 0;
    tally = start;
    for (int i = 0; i < n && tally.steps < maxStepsPerBlock; ++i)
    {
        auto* e = events->events[i];
        if (! admit (e, tally))
            continue;
        part->events[part->numEvents++] = e;
        if ((size_t) part->numEvents == chunkSize)
        {
            deliver (part);
            part->numEvents = 0;
        }
    }
    if (part->numEvents > 0)
        deliver (part);
    return dropped;
}
