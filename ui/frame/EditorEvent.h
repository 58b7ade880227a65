#pragma once

#include <cstdint>

// An editor event as the controller posts it (link/MidiEventCode.h): kind in bits 24-31, channel
// (0..15) in 16-19, the data bytes below.
struct EditorEvent
{
    explicit EditorEvent (uint32_t code) noexcept
        : kind ((int) (code >> 24)),
          channel ((int) ((code >> 16) & 0x0F)),
          data1 ((int) ((code >> 8) & 0x7F)),
          data2 ((int) (code & 0x7F)),
          bend ((int) ((code >> 7) & 0xFF))
    {
    }

    int kind, channel, data1, data2;
    int bend;   // a pitch bend's value as the views take it: bits 7-14
};
