#pragma once

// A channel is said by its index, 0..15, in every interface of ours: the editor's events, the roles,
// the parameter table, the pages, the port's sends. MIDI's own channel number, 1..16, is what
// juce::MidiMessage's channel argument and getChannel() speak and what the user reads ("Ch. 1"); it
// is converted only there, by the two calls below. A status byte's low four bits are the index.
namespace MidiChannel
{
    constexpr int count = 16;

    // A channel index as MIDI numbers it, 1..16.
    constexpr int toMidiChannel (int channel) noexcept      { return channel + 1; }
    // MIDI's channel number, 1..16, as an index.
    constexpr int fromMidiChannel (int number) noexcept     { return number - 1; }
}
