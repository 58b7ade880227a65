#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// The check every MIDI message from outside (the host, the keyboard's port) passes before any of its
// data bytes is read: note, controller, program and channel numbers index tables, so a channel
// message counts only when it holds all the data bytes its status needs, each below 0x80.
namespace MidiBytes
{
    // Data bytes after a channel status (0x80..0xEF); 0 for anything else.
    constexpr int channelDataBytes (uint8_t status) noexcept
    {
        if (status < 0x80 || status >= 0xF0)
            return 0;
        const auto kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    }

    // False for a channel message that is short or has a data byte of 0x80 or more; true for every
    // other message (system messages are checked by their own readers).
    inline bool isWellFormed (const uint8_t* data, int size) noexcept
    {
        if (data == nullptr || size <= 0)
            return false;
        const int needed = channelDataBytes (data[0]);
        if (needed == 0)
            return true;
        if (size < 1 + needed)
            return false;
        for (int i = 1; i <= needed; ++i)
            if (data[i] >= 0x80)
                return false;
        return true;
    }

    // The length of the one whole message that the bytes hold, or 0 when they hold none: a channel
    // message with all its data bytes, system-exclusive from F0 to its F7 with only data bytes between,
    // a system common message with its data bytes, a real-time message as its one byte. Bytes past the
    // message's own length are not part of it. A lone F0 or F7, a system-exclusive message without its
    // F7, undefined system common statuses (F4, F5) and data without a status hold none: passed on,
    // they would leave the receiver waiting in the middle of a message.
    inline int wholeMessageLength (const uint8_t* data, int size) noexcept
    {
        if (data == nullptr || size <= 0 || data[0] < 0x80)
            return 0;
        const uint8_t status = data[0];
        if (status >= 0xF8)
            return 1;

        int length = 0;
        switch (status)
        {
            case 0xF0:
                for (int i = 1; i < size; ++i)
                {
                    if (data[i] == 0xF7)
                        return i + 1;
                    if (data[i] >= 0x80)
                        return 0;
                }
                return 0;
            case 0xF1: case 0xF3: length = 2; break;
            case 0xF2:            length = 3; break;
            case 0xF6:            length = 1; break;
            case 0xF4: case 0xF5: case 0xF7: return 0;
            default:              length = 1 + channelDataBytes (status); break;
        }
        if (size < length)
            return 0;
        for (int i = 1; i < length; ++i)
            if (data[i] >= 0x80)
                return 0;
        return length;
    }

    // Whether the message ends a sound the keyboard may be holding: a note-off, a note-on of velocity
    // 0, an all-notes-off or a sustain pedal's release. Lost, such a message leaves a note hanging.
    inline bool endsSound (const uint8_t* data, int size) noexcept
    {
        if (data == nullptr || size != 3 || data[1] >= 0x80 || data[2] >= 0x80)
            return false;
        switch (data[0] & 0xF0)
        {
            case 0x80: return true;
            case 0x90: return data[2] == 0;
            case 0xB0: return data[1] == 123 || (data[1] == 64 && data[2] < 64);
            default:   return false;
        }
    }

    inline bool isWellFormed (const juce::MidiMessage& m) noexcept
    {
        return isWellFormed (m.getRawData(), m.getRawDataSize());
    }
}
