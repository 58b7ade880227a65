#pragma once

#include <cstdint>

// The 64-bit events that pages and widgets queue for their owners: kind in bits 48-63, argument in
// 32-47, object type * 16 + channel in 16-31, value in 0-15 (read back as a signed 16-bit number).
namespace PageEvent
{
    // PageEventKind
    constexpr int KIND_VALUE_CHANGED   = 1;
    constexpr int KIND_OBJECT_CHOSEN   = 7;
    constexpr int KIND_STRIP_CLICKED   = 12;
    constexpr int KIND_ROW_MOVED       = 14;
    constexpr int KIND_VALUE_PARAMETER = 17;
    constexpr int KIND_VALUE_VALUE     = 18;
    constexpr int KIND_RIGHT_THIRD_COL = 88;
    constexpr int KIND_RIGHT_PRESS     = 91;

    // Built by adding the shifted fields; the type-and-channel word is taken as a signed number, so a
    // word of 0x8000 or more carries into the argument and kind, as the receivers expect.
    constexpr int64_t make (int kind, int argument, int objectType, int channel, int value) noexcept
    {
        const int32_t typeAndChannel = (int32_t) (int16_t) (uint16_t) ((objectType * 16 + channel) & 0xFFFF);
        return (int64_t) ((uint64_t) (uint16_t) kind << 48)
             + (int64_t) ((uint64_t) (uint16_t) argument << 32)
             + (int64_t) typeAndChannel * 65536
             + (int64_t) (uint16_t) value;
    }

    constexpr int kindOf (int64_t e) noexcept       { return (int) (((uint64_t) e >> 48) & 0xFFFFu); }
    constexpr int argumentOf (int64_t e) noexcept   { return (int) (((uint64_t) e >> 32) & 0xFFFFu); }
    constexpr int channelOf (int64_t e) noexcept    { return (int) (((uint64_t) e >> 16) & 0xFu); }
    constexpr int objectTypeOf (int64_t e) noexcept { return (int) (((uint64_t) e >> 20) & 0xFFFu); }
    constexpr int valueOf (int64_t e) noexcept      { return (int) (int16_t) (uint16_t) ((uint64_t) e & 0xFFFFu); }
}
