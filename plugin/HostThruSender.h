#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

class BlockTimeline;
class MIDI_PORTS_Control;

// The host's events on their way to the keyboard, a block at a time (audio thread only, but for
// endSoundingNotes). The send thread empties the send queue between its looks, which nothing here may
// hasten: a flood handed over in one block would fill the queue, and the block after it would find no
// room. So a block leaves half of the room it found free. The end of a note the keyboard got from
// here goes past that share, and may use the room the queue keeps for what ends a sound; a note-off
// for a note that does not sound (a repeat, or one the keyboard never got) ends nothing, and goes
// only within the share, as anything else. So that room never runs out for the host's notes: every
// note the keyboard got from the host ends there when the host ends it, or when the host stops
// processing or closes the plug-in (endSoundingNotes).
//
// Messages are stamped where the host's samples place them on the block timeline, never before one
// stamped earlier: the keyboard gets them in the host's order, however the host hands blocks over.
//
// A block's messages wait here and go into the send queue together, with one claim, at the block's
// end (or earlier when many wait): a claim per message is most of what a dense block costs.
class HostThruSender
{
public:
    // At the start of each block: where its samples lie on the send clock, and the output's delay.
    void beginBlock (const MIDI_PORTS_Control& ports, const BlockTimeline& timeline, int delayMs) noexcept;

    // One whole message of the block at its sample position. Its bytes are read where they are, up to
    // endBlock: they must stay in place until then. Returns how many messages were dropped meanwhile.
    size_t send (MIDI_PORTS_Control& ports, const uint8_t* data, int size, int samplePosition) noexcept;

    // Where the block begun last starts for what goes before its events (the selections the host's
    // writes made): never before what was stamped here earlier.
    double stampOfBlockStart (const BlockTimeline& timeline) const noexcept;

    // Hands over what waits; returns how many messages were dropped.
    size_t endBlock (MIDI_PORTS_Control& ports) noexcept;

    // Sends the end of every note the keyboard got from here and has not had the end of, after
    // everything sent before. Any thread, while no block runs (the host suspends or closes the
    // plug-in). Returns how many notes it ended.
    int endSoundingNotes (MIDI_PORTS_Control& ports) noexcept;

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

    // By channel and note: a note-on went out, no end yet. Written by the block, and taken by
    // endSoundingNotes on the host's thread once blocks have stopped.
    std::array<std::atomic<uint8_t>, 16 * 128> sounding {};
    std::array<Waiting, maxWaiting> waiting {};
    std::array<bool, maxWaiting> taken {};
    std::array<Change, maxWaiting> changes {};   // what deciding changed in sounding, to undo on a retry
    size_t numWaiting = 0;
    size_t leaveFree = 0;
    int delayMs = 0;
    const BlockTimeline* timeline = nullptr;
    // The latest stamp given: nothing goes before it.
    std::atomic<double> lastStamp { -std::numeric_limits<double>::infinity() };
};
