#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

// What a channel message shows in the editor, whether the host handed it over (the audio thread) or
// the keyboard played it (the MIDI input thread): one translation for both, into the editor's event
// code and the table of sounding notes. No allocation, no lock, no wait: safe on the audio thread.
class ChannelEventTranslator
{
public:
    using NoteTable = std::array<std::atomic<uint8_t>, 128>;

    // The controllers that go thru between the host and the keyboard, either way: bank select (0 and
    // 32) and the modulation wheel (1). Every other controller, channel mode messages included, stays
    // on its side.
    static constexpr std::array<uint8_t, 3> thruControllers { 0, 1, 32 };
    static constexpr bool isThruController (int controller) noexcept
    {
        for (const auto c : thruControllers)
            if (controller == c)
                return true;
        return false;
    }

    static constexpr int bankSelectMsb = 0, bankSelectLsb = 32, allNotesOff = 123;

    // The event of a whole channel message with 7-bit data, and what it does to the notes: a note-on
    // sounds its note, a note-off (or a note-on at velocity 0) ends it, all notes off ends every note
    // and is one event (what shows notes clears them all on it; 128 note-offs would only fill the
    // events' ring on the audio thread). None for bank select MSB (the bank comes from controller 32
    // alone), pressure, and anything that is not a whole channel message.
    static std::optional<uint32_t> translate (const uint8_t* data, int size, NoteTable& notes) noexcept;
};
