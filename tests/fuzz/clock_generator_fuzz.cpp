// The clock generator fed a run of blocks whose tempo, positions, loop points and sample rate are raw
// doubles (NaN, infinities, denormals, anything): no conversion may overflow, every message lands
// inside its block, and a block never holds more than one clock per sample plus its few transport
// messages.
#include "fuzz/FuzzEntry.h"
#include "link/MidiClockGenerator.h"

#include <cstdlib>
#include <cstring>

namespace
{
    double doubleAt (const uint8_t* p)
    {
        double d;
        std::memcpy (&d, p, sizeof d);
        return d;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Each block: bpm, ppq, loop start, loop end, rate (8 bytes each), flags, block size (2 bytes).
    constexpr size_t blockBytes = 5 * 8 + 3;
    MidiClockGenerator generator;
    for (size_t at = 0; at + blockBytes <= size; at += blockBytes)
    {
        const uint8_t* p = data + at;
        HostTransport t;
        t.bpm = doubleAt (p);
        t.ppqPosition = doubleAt (p + 8);
        t.ppqLoopStart = doubleAt (p + 16);
        t.ppqLoopEnd = doubleAt (p + 24);
        const double rate = doubleAt (p + 32);
        const uint8_t flags = p[40];
        t.isPlaying = (flags & 1) != 0;
        t.isRecording = (flags & 2) != 0;
        t.isLooping = (flags & 4) != 0;
        generator.clockEnabled = (flags & 8) != 0 ? 0 : 1;
        const int n = (p[41] | (p[42] << 8)) % 4097;

        juce::MidiBuffer out;
        generator.processBlock (t, out, n, rate);
        if (out.getNumEvents() > n + 8)
            std::abort();
        for (const auto m : out)
            if (m.samplePosition < 0 || m.samplePosition >= n)
                std::abort();

        juce::MidiBuffer position;
        generator.encodeSongPosition (t.ppqPosition, position);
    }
    return 0;
}
