#include <benchmark/benchmark.h>
#include "plugin/OmbrelAudioProcessor.h"

namespace
{
    constexpr int blockSize = 512;

    void fillAudio (juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, (float) ((i * 7 + ch) % 100) / 100.0f);
    }
}

// Baseline: copying the same stereo block, the least any pass-through can cost.
static void BM_BareStereoCopy (benchmark::State& state)
{
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    fillAudio (in);
    for (auto _ : state)
    {
        fillAudio (in);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, 0, in, ch, 0, blockSize);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
}
BENCHMARK (BM_BareStereoCopy);

static void BM_ProcessBlock (benchmark::State& state)
{
    OmbrelAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    const bool withMidi = state.range (0) != 0;
    for (auto _ : state)
    {
        fillAudio (audio);
        midi.clear();
        if (withMidi)
            for (int i = 0; i < 16; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 40 + i, (juce::uint8) 90), i * 32);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        processor.getController().drainMidiEvents();
    }
    state.SetLabel (withMidi ? "16 host MIDI events per block" : "no host MIDI");
}
BENCHMARK (BM_ProcessBlock)->Arg (0)->Arg (1);

static void BM_ConstructAndDestroyProcessor (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto p = std::make_unique<OmbrelAudioProcessor>();
        benchmark::DoNotOptimize (p.get());
    }
}
BENCHMARK (BM_ConstructAndDestroyProcessor)->Unit (benchmark::kMillisecond);
