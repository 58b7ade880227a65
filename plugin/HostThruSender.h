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
//
// A block's messages wait here and go into the send queue together, with one claim, at the block's
// end (or earlier when many wait): a claim per message is most of what a dense block costs.
class HostThruSender
{
public:
    // At the start of each block the host's events go out in: the output's delay, the rate and the
    // send clock read once for the block.
    void beginBlock (const MIDI_PORTS_Control& ports, int delayMs, double sampleRate, double nowMs) noexcept;

    // One whole message of the block at its sample position. Its bytes are read where they are, up to
    // endBlock: they must stay in place until then. Returns how many messages were dropped meanwhile.
    size_t send (MIDI_PORTS_Control& ports, const uint8_t* data, int size, int samplePosition) noexcept;

    // Hands over what waits; returns how many messages were dropped.
    size_t endBlock (MIDI_PORTS_Control& ports) noexcept;

private:
    struct Waiting
    {
        const uint8_t* data;
        int size;
        double stamp;
    };
    struct Change
    {
        uint16_t key;
        uint8_t before;
    };

    static constexpr size_t maxWaiting = 256;

    bool take (const Waiting& w, size_t slots, size_t freeSlots, size_t reserve, size_t& numChanges) noexcept;

    std::array<uint8_t, 16 * 128> sounding {};   // by channel and note: a note-on went out, no end yet
    std::array<Waiting, maxWaiting> waiting {};
    std::array<bool, maxWaiting> taken {};
    std::array<Change, maxWaiting> changes {};   // what deciding changed in sounding, to undo on a retry
    size_t numWaiting = 0;
    size_t leaveFree = 0;
    int delayMs = 0;
    double msPerSample = 0.0, nowMs = 0.0;
    bool stampable = false;
};
