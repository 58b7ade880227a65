#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <cstddef>
#include <cstdint>

#include "plugin/HostEventInbox.h"

// The host's MIDI events as the VST 2 host hands them over. The plug-in's entry takes them into the
// instance's HostEventInbox instead of the framework's MIDI buffer, which sorts each event in by
// walking every event it holds (a block's cost grows with the square of its events) and grows its
// storage on the audio thread. What is taken is what that buffer would have kept of each event.
//
// The framework's buffer keeps each event's size in 16 bits and steps over events by their size plus
// six bytes, also in 16 bits: an event it would keep at 65,530 bytes or more wraps that step (the
// block hangs or reads past its end). Such events are dropped whole and counted, so nothing of them
// reaches the keyboard, nor the framework when the processor hands events on to it.
namespace HostEventFilter
{
    // The most data bytes one event may keep in the framework's buffer.
    constexpr int largestCarried = 65529;

    // What the entry grows the framework's buffer to at every resume, so that no block grows it: as
    // many events of the longest carried size as this.
    constexpr int reservedEvents = 3;
    constexpr int reservedBytes = reservedEvents * (largestCarried + 6);

    // The tag of the processor's vendor-specific call that answers the number of host events dropped
    // so far (dropped here, or past what a block holds); a host may ask it too.
    constexpr int32_t droppedEventsTag = 0x5A745A44;   // 'ZtZD'

    // How many bytes of the data the framework's buffer would keep for an event: a system-exclusive
    // event up to and with its first F7, a meta event (FF) by its own length field, a channel or
    // system message by its status; 0 for data that starts with a data byte.
    int storedLength (const uint8_t* data, int64_t size) noexcept;

    // What the framework's buffer would keep of the event: -1 when it cannot carry it (a
    // system-exclusive event without data, or one that would be kept at more than largestCarried
    // bytes), 0 when it skips it (a null event, another type, data that starts with a data byte),
    // else the data bytes. Reads at most largestCarried + 1 bytes of a dump.
    int keptLength (const VstEvent* event) noexcept;

    // Takes the list's events into the inbox, in the list's order, as the framework's buffer would
    // have kept them; those it could not carry are dropped and counted. Allocates nothing; linear in
    // the list and the bytes it reads.
    void take (const VstEvents* events, HostEventInbox& inbox) noexcept;
}
