#include <benchmark/benchmark.h>
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/PluginMidiDevices.h"
#include "emulator/EmulatorDevices.h"
#include "emulator/EmulatedKeyboard.h"
#include "shared/PlayingHead.h"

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
    // A processor with the emulated keyboard's ports open, as a host runs it.
    struct OpenProcessor
    {
        OpenProcessor()
        {
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
            PluginMidiDevices::get();
            const juce::String port (EmulatedKeyboard::defaultPortName);
            SafeWrite::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), DataFolder::forCurrentUser().portFile());
            processor = std::make_unique<OmbrelAudioProcessor>();
            processor->setPlayHead (&head);
            processor->setRateAndBufferSizeDetails (48000.0, blockSize);
            processor->prepareToPlay (48000.0, blockSize);
            // A long run would otherwise keep every delivered message.
            if (auto* keyboard = EmulatorDevices::keyboard())
                dynamic_cast<VirtualMidiDevices&> (EmulatorDevices::layer()).setRecording (keyboard->getOutputIdentifier(), false);
        }

        ~OpenProcessor()
        {
            processor->setPlayHead (nullptr);
            processor.reset();
            unsetenv (PluginMidiDevices::emulatorVariable);
        }

        MidiCntrState& controller() { return processor->getController(); }

        // The benchmark runs far faster than real time; now and then, off the clock, the send thread
        // catches up, so that what is measured is the hand-over and not a full queue refusing it.
        void catchUp (benchmark::State& state, int64_t every)
        {
            if (++sinceCatchUp < every)
                return;
            sinceCatchUp = 0;
            state.PauseTiming();
            controller().getConnection().getPorts().waitUntilHandedOn();
            controller().drainMidiEventsInto (editorEvents);
            controller().drainParameterEvents();
            state.ResumeTiming();
        }

        testsupport::PlayingHead head;
        std::unique_ptr<OmbrelAudioProcessor> processor;
        std::vector<uint32_t> editorEvents;
        int64_t sinceCatchUp = 0;
    };
}

// processBlock with the keyboard's output open, clock on and a playing transport, and 64 host MIDI
// events per block forwarded to the keyboard; compare with BM_BareStereoCopy of the same run.
static void BM_ProcessBlockWithClockAnd64Events (benchmark::State& state)
{
    OpenProcessor p;
    auto& controller = p.controller();
    controller.setClockOn (true);
    controller.setThruHostToPort (true);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer events, midi;
    for (int i = 0; i < 64; ++i)
        events.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i, (juce::uint8) 90), i * 8);
    midi.ensureSize ((size_t) events.data.size());
    for (auto _ : state)
    {
        fillAudio (audio);
        // The host's events, as a host hands them over: the bytes copied in, not built one by one.
        midi.data.clearQuick();
        midi.data.addArray (events.data.getRawDataPointer(), events.data.size());
        p.processor->processBlock (audio, midi);
        p.head.ppq += blockSize / 24000.0;
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        p.catchUp (state, 50);   // 50 blocks of 65 messages fit the send queue
    }
    state.counters["output open"] = controller.getConnection().getPorts().isOutputOpen() ? 1 : 0;
    state.counters["dropped"] = (double) controller.getConnection().getPorts().getNumDropped();
}
BENCHMARK (BM_ProcessBlockWithClockAnd64Events);


// setParameter per call from the host, for a plain controller and for a program select (the low half
// of a channel's program, sent through the program-select window).
static void BM_SetParameter (benchmark::State& state)
{
    OpenProcessor p;
    auto& controller = p.controller();
    controller.setProgramChangeWithAutomation (true);
    const bool programSelect = state.range (0) != 0;
    const int index = programSelect ? ParameterTable::rowIndex (2, ParameterTable::rowProgramLow)
                                    : ParameterTable::controllerIndex (2, 7);
    float value = 0.25f;
    for (auto _ : state)
    {
        p.processor->setParameter (index, value);
        value = value < 0.5f ? 0.75f : 0.25f;
        p.catchUp (state, 1000);
    }
    state.SetLabel (programSelect ? "program select" : "plain controller");
    state.counters["dropped"] = (double) controller.getConnection().getPorts().getNumDropped();
}
BENCHMARK (BM_SetParameter)->Arg (0)->Arg (1);
