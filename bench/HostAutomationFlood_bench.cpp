#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "emulator/VirtualMidiDevices.h"
#include "link/MillisecondClock.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "store/PortFile.h"
#include "store/SafeWrite.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// One controller automated by the host at state.range(0) changes a second for 10 s, through the
// processor's parameter setter, to an output on a modelled MIDI cable (31,250 baud). Counters:
// behind = messages still waiting for the cable when the flood ends (most_behind: the most at any
// time), close_ms = how long closing the output then takes, sent = changes made.
static void BM_HostAutomationFlood (benchmark::State& state)
{
    const int perSecond = (int) state.range (0);
    constexpr double seconds = 10.0;

    for (auto _ : state)
    {
        const auto home = juce::File::createTempFile ("ombrel-flood");
        home.createDirectory();
        DataFolder folder (home);
        SafeWrite::writeBlockToFile (PortFile::encode ({ "Cable", "Cable", "NONE" }), folder.portFile());

        VirtualMidiDevices devices;
        devices.setWireSpeed (VirtualMidiDevices::midiCableMsPerByte);
        const auto out = devices.addOutput ("Cable");
        devices.addInput ("Cable");
        devices.setRecording (out, false);

        double behind = 0.0, mostBehind = 0.0, closeMs = 0.0;
        int sent = 0;
        {
            OmbrelAudioProcessor processor { folder, devices, MillisecondClock::system() };
            auto& ports = processor.getController().getConnection().getPorts();
            const int index = ParameterTable::controllerIndex (2, 7);

            const auto started = std::chrono::steady_clock::now();
            const auto period = std::chrono::duration<double> (1.0 / perSecond);
            for (; sent < (int) (seconds * perSecond); ++sent)
            {
                processor.setParameter (index, (float) ((sent * 37) % 128) / 127.0f);
                if (sent % 50 == 0)
                    mostBehind = std::max (mostBehind, (double) ports.numWaitingForWire());
                std::this_thread::sleep_until (started + std::chrono::duration_cast<std::chrono::steady_clock::duration> (period * (sent + 1)));
            }
            // What the send thread took last is with the output a moment later.
            ports.waitUntilHandedOn (1000);
            behind = (double) ports.numWaitingForWire();
            mostBehind = std::max (mostBehind, behind);

            const auto closing = std::chrono::steady_clock::now();
            ports.closeDevice (MIDI_PORTS_Control::Side::output, ports.getOutputIndex());
            closeMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - closing).count();
        }
        home.deleteRecursively();

        state.counters["behind"] = behind;
        state.counters["most_behind"] = mostBehind;
        state.counters["close_ms"] = closeMs;
        state.counters["sent"] = sent;
    }
}
BENCHMARK (BM_HostAutomationFlood)->Arg (2000)->Arg (10000)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
