#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// One parameter change on its way to the keyboard, in the form its send kind gives it: a block of
// channel messages (now or stamped with the output delay), a per-channel program select that goes
// through the port's 100 ms window, or a system-exclusive payload sent at once.
struct ParameterSend
{
    enum class Route { nothing, block, programSelect, sysexPayload };

    Route route = Route::nothing;

    juce::MidiBuffer block;     // Route::block, every message at position 0
    int delayMs = 0;            // above 0: stamped high-resolution now + delay
    double sampleRate = 0.0;

    int channel = 0, high = 0, low = 0;   // Route::programSelect

    juce::MemoryBlock payload;  // Route::sysexPayload: the bytes between the frame's header and F7

    // The raw bytes of the block's messages in order, or the payload.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        if (route == Route::block)
            for (const auto m : block)
                out.insert (out.end(), m.data, m.data + m.numBytes);
        else if (route == Route::sysexPayload)
            out.assign ((const uint8_t*) payload.getData(), (const uint8_t*) payload.getData() + payload.getSize());
        return out;
    }
};
