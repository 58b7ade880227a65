#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class MIDI_PORTS_Control;

// The host's events on their way to the keyboard, a block at a time (audio thread only). The send
// thread empties the send queue between its looks, which nothing here may hasten: a flood handed over
// in one block would fill the queue, and the block after it would find no room. So a block leaves
// half of the room it found free. A note's end still goes past that share, into the room the queue
// sets aside for what ends a sound, when it ends a note the keyboard got from here; a repeat for a
// note already ended takes none of it. So that room never runs out for the host's notes: every note
// the keyboard got from the host ends there when the host ends it.
class HostThruSender
{
public:
    // At the start of each block the host's events go out in.
    void beginBlock (const MIDI_PORTS_Control& ports) noexcept;

    // One whole message of the block at its sample position; false when it was dropped.
    bool send (MIDI_PORTS_Control& ports, const uint8_t* data, int size, int samplePosition, int delayMs,
               double sampleRate, double nowMs) noexcept;

private:
    void sent (const uint8_t* data, int size) noexcept;

    std::array<uint8_t, 16 * 128> sounding {};   // by channel and note: a note-on went out, no end yet
    size_t leaveFree = 0;
};
