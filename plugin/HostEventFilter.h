#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <cstddef>
#include <cstdint>

// The host's MIDI events as the VST 2 host hands them over, before the framework's wrapper copies
// them into its MIDI buffer. That buffer keeps each event's size in 16 bits and steps over events by
// their size plus six bytes, also in 16 bits: an event it would keep at 65,530 bytes or more wraps
// that step (the block hangs or reads past its end). Such events never reach it: they are dropped
// whole here, and counted, so nothing of them reaches the keyboard either.
namespace HostEventFilter
{
    // The most data bytes one event may keep in the framework's buffer.
    constexpr int largestCarried = 65529;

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

    // Hands the events to deliver in order, leaving out those the framework cannot carry. When all
    // can be carried, deliver gets the host's own list; otherwise it gets lists of its own, built on
    // the stack in parts of at most chunkSize events (the framework adds each part to the block).
    // Allocates nothing. Returns the number of events left out.
    constexpr size_t chunkSize = 128;
    template <typename Deliver>
    int forward (const VstEvents* events, Deliver&& deliver) noexcept;
}

template <typename Deliver>
int HostEventFilter::forward (const VstEvents* events, Deliver&& deliver) noexcept
{
    if (events == nullptr || events->numEvents <= 0)
    {
        if (events != nullptr)
            deliver (events);
        return 0;
    }

    const int n = events->numEvents;
    int dropped = 0;
    for (int i = 0; i < n; ++i)
        if (! isCarried (events->events[i]))
            ++dropped;
    if (dropped == 0)
    {
        deliver (events);
        return 0;
    }

    alignas (VstEvents) unsigned char storage[sizeof (VstEvents) + chunkSize * sizeof (VstEvent*)] {};
    auto* part = reinterpret_cast<VstEvents*> (storage);
    part->numEvents = 0;
    for (int i = 0; i < n; ++i)
    {
        auto* e = events->events[i];
        if (! isCarried (e))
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
