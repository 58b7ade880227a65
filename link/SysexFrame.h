#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

#include "model/ObjectMessage.h"

// The frame of every system-exclusive message between the plug-in and the keyboard, except the
// universal identity request and its reply: F0 07 46 01 <device byte> <payload, bytes below 80> F7.
namespace SysexFrame
{
    constexpr uint8_t start = 0xF0, end = 0xF7;
    constexpr uint8_t manufacturer = ObjectMessage::manufacturerId, family = ObjectMessage::familyCode,
                      member = ObjectMessage::memberCode;
    constexpr int headerSize = 5;   // F0 07 46 01 dev

    inline juce::MemoryBlock wrap (const void* payload, size_t payloadSize, uint8_t deviceByte)
    {
        juce::MemoryBlock block;
        const uint8_t header[] { start, manufacturer, family, member, deviceByte };
        block.append (header, sizeof (header));
        if (payloadSize > 0)
            block.append (payload, payloadSize);
        block.append (&end, 1);
        return block;
    }

    inline juce::MemoryBlock wrap (const juce::MemoryBlock& payload, uint8_t deviceByte)
    {
        return wrap (payload.getData(), payload.getSize(), deviceByte);
    }

    // True when the bytes begin F0 07 46 01, the whole header checked (another maker's message may
    // share single bytes of it).
    inline bool hasHeader (const uint8_t* bytes, size_t size) noexcept
    {
        return bytes != nullptr && size >= 4 && bytes[0] == start && bytes[1] == manufacturer
            && bytes[2] == family && bytes[3] == member;
    }

    // True for a whole framed message (header, any payload, F7).
    inline bool isFramed (const uint8_t* bytes, size_t size) noexcept
    {
        return size >= (size_t) headerSize + 1 && hasHeader (bytes, size) && bytes[size - 1] == end;
    }
}
