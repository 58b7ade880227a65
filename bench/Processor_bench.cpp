#include <benchmark/benchmark.h>
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/PluginMidiDevices.h"
#include "emulator/EmulatorDevices.h"
#include "emulator/EmulatedKeyboard.h"

#include <cstdlib>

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

namespace
{
    // A host transport that plays at 120 bpm and advances with each block.
    struct PlayingHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setPpqPosition (ppq);
            info.setTimeSignature (TimeSignature {});
            return info;
        }
        double ppq = 0.0;
    };
}

// processBlock with the keyboard's output open, clock on and a playing transport, and 64 host MIDI
// events per block forwarded to the keyboard; compare with BM_BareStereoCopy of the same run.
static void BM_ProcessBlockWithClockAnd64Events (benchmark::State& state)
{
    setenv (PluginMidiDevices::emulatorVariable, "1", 1);
    PluginMidiDevices::get();
    const juce::String port (EmulatedKeyboard::defaultPortName);
    DataFolder::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), DataFolder::portFile());

    OmbrelAudioProcessor processor;
    auto& controller = processor.getController();
    controller.clockOn = true;
    controller.thruHostToPort = true;
    PlayingHead head;
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        fillAudio (audio);
        midi.clear();
        for (int i = 0; i < 64; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i, (juce::uint8) 90), i * 8);
        processor.processBlock (audio, midi);
        head.ppq += blockSize / 24000.0;
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        controller.drainMidiEvents();
    }
    state.counters["output open"] = controller.getPorts().isOutputOpen() ? 1 : 0;
    processor.setPlayHead (nullptr);
}
BENCHMARK (BM_ProcessBlockWithClockAnd64Events);
