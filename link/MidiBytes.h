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

    inline bool isWellFormed (const juce::MidiMessage& m) noexcept
    {
        return isWellFormed (m.getRawData(), m.getRawDataSize());
    }
}
