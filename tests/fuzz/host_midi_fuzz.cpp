// Arbitrary host MIDI in an audio block, as a VST 2 host hands it over (each event's bytes as they
// come, cut to the length its first byte names): the translation for the editor, the thru to the
// keyboard and the block must never read past an event or index a table out of range.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzProcessor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzprocessor::usePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzprocessor::processor (128);
    auto& controller = processor.getController();

    if (size == 0)
        return 0;
    controller.setThruHostToPort ((data[0] & 1) != 0);

    // Each event: a sample position byte, a length byte (1..8), then up to that many bytes.
    juce::MidiBuffer midi;
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    while (left > 2)
    {
        const int position = p[0] % 128;
        const size_t len = std::min<size_t> (1 + p[1] % 8, left - 2);
        midi.addEvent (p + 2, (int) len, position);
        p += 2 + len;
        left -= 2 + len;
    }

    juce::AudioBuffer<float> audio (2, 128);
    audio.clear();
    processor.processBlock (audio, midi);

    for (const auto& v : controller.getNoteTable())
        if (v > 1)
            std::abort();
    controller.drainMidiEvents();
    controller.drainParameterEvents();
    return 0;
}
