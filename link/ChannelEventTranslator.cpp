/*
 * Translates one channel message, from whichever thread received it, into the editor's packed
 * event code, and keeps the shared note table in step with relaxed atomic stores, so concurrent
 * callers never wait on each other.
 */
#include "link/ChannelEventTranslator.h"
#include "link/MidiBytes.h"
#include "link/MidiEventCode.h"

std::optional<uint32_t> ChannelEventTranslator::translate (const uint8_t* data, int size, NoteTable& notes) noexcept
{
    // Note and controller numbers index tables: only whole messages with 7-bit data.
    if (data == nullptr || size < 2 || ! MidiBytes::isWellFormed (data, size) || MidiBytes::channelDataBytes (data[0]) <= 0)
        return std::nullopt;
    // The low nibble gives the channel 0..15 and the high nibble picks the case below; d2 stays 0
    // for a two-byte message such as a program change.
    const auto channel = (uint32_t) (data[0] & 0x0F);
    const uint8_t d1 = data[1];
    const uint8_t d2 = size > 2 ? data[2] : 0;
    using namespace MidiEventCode;

    switch (data[0] & 0xF0)
    {
        case 0x90:
            if (d2 > 0)
            {
                notes[d1].store (1, std::memory_order_relaxed);
                return pack (KIND_NOTE_ON, channel, d1, d2);
            }
            [[fallthrough]];   // a note-on at velocity 0 ends the note
        // Reached by a real note-off and by a velocity-0 note-on alike; either way the event
        // carries velocity 0, whatever velocity byte the note-off had.
        case 0x80:
            notes[d1].store (0, std::memory_order_relaxed);
            return pack (KIND_NOTE_OFF, channel, d1, 0);
        case 0xB0:
            if (d1 == bankSelectMsb)
                return std::nullopt;
            if (d1 == allNotesOff)
                for (auto& note : notes)
                    note.store (0, std::memory_order_relaxed);
            return pack (KIND_CONTROLLER, channel, d1, d2);
        case 0xC0:
            return pack (KIND_PROGRAM, channel, 0, d1);
        case 0xE0:
            return packPitchBend (channel, d1, d2);
        default:
            return std::nullopt;
    }
}
