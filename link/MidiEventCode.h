#pragma once

#include <cstdint>

// Packed events that the controller posts for the editor.
// MidiEventCode: kind in bits 24-31, channel (0..15) in 16-23, data 1 in 8-15, data 2 in 0-7
// (a pitch bend carries its 14-bit value in bits 0-13).
// ParameterEvent: kind in bits 48-63, parameter index in 32-47, type/channel in 16-31, value in 0-15.
namespace MidiEventCode
{
    constexpr uint32_t KIND_CONNECTED    = 0x03;
    constexpr uint32_t KIND_POLLING      = 0x04;
    constexpr uint32_t KIND_MODE_CHANGED = 0x0B;
    constexpr uint32_t KIND_NOTE_OFF     = 0x80;
    constexpr uint32_t KIND_NOTE_ON      = 0x90;
    constexpr uint32_t KIND_CONTROLLER   = 0xB0;
    constexpr uint32_t KIND_PROGRAM      = 0xC0;
    constexpr uint32_t KIND_PITCH_BEND   = 0xE0;

    constexpr uint32_t pack (uint32_t kind, uint32_t channel, uint32_t data1, uint32_t data2) noexcept
    {
        return (kind << 24) | ((channel & 0xFFu) << 16) | ((data1 & 0xFFu) << 8) | (data2 & 0xFFu);
    }

    constexpr uint32_t packPitchBend (uint32_t channel, uint32_t data1, uint32_t data2) noexcept
    {
        return (KIND_PITCH_BEND << 24) | ((channel & 0xFFu) << 16) | ((data1 + 128u * data2) & 0x3FFFu);
    }

    constexpr uint32_t kindOf (uint32_t code) noexcept     { return code >> 24; }
}

namespace ParameterEvent
{
    constexpr uint64_t KIND_VALUE_CHANGED = 1;

    constexpr uint64_t pack (int index, int value) noexcept
    {
        return ((uint64_t) ((uint32_t) index + 65536u) << 32) | ((uint64_t) value & 0xFFFFu);
    }

    constexpr uint64_t packWithKind (uint64_t kind, int index, int typeAndChannel, int value) noexcept
    {
        return (kind << 48) | (((uint64_t) index & 0xFFFFu) << 32)
             | (((uint64_t) typeAndChannel & 0xFFFFu) << 16) | ((uint64_t) value & 0xFFFFu);
    }

    constexpr int kindOf (uint64_t e) noexcept            { return (int) (e >> 48); }
    constexpr int indexOf (uint64_t e) noexcept           { return (int) ((e >> 32) & 0xFFFFu); }

    // Values -32766..32769 pass unchanged: 0..32769 read as is, 32770 and up wrap negative.
    constexpr int valueOf (uint64_t e) noexcept
    {
        const int v = (int) (e & 0xFFFFu);
        return v >= 32770 ? v - 65536 : v;
    }
}
