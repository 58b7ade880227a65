// Arbitrary bytes on the keyboard's port, cut into messages of any length, through the controller's
// incoming handler, and the audio block that hands on what was queued for the host: no message may
// read past itself, index a table out of range or leave a table entry that is not 0 or 1.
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
    auto& processor = fuzzprocessor::processor (64);
    auto& controller = processor.getController();

    if (size == 0)
        return 0;
    controller.setThruPortToHost ((data[0] & 1) != 0);
    controller.setProgramChangeWithAutomation ((data[0] & 2) != 0);

    // Each message: a length byte (1..24), then up to that many bytes.
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    while (left > 1)
    {
        const size_t len = std::min<size_t> (1 + *p % 24, left - 1);
        controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage (p + 1, (int) len));
        p += 1 + len;
        left -= 1 + len;
    }

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    for (const auto m : midi)
        if (m.numBytes <= 0 || m.samplePosition < 0 || m.samplePosition >= 64)
            std::abort();

    for (const auto& v : controller.getNoteTable())
        if (v > 1)
            std::abort();
    controller.drainMidiEvents();
    controller.drainParameterEvents();
    controller.getParameterLink().takeHostPairs();
    return 0;
}
