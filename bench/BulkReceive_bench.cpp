#include <benchmark/benchmark.h>

#include "emulator/EmulatedKeyboard.h"
#include "link/BulkReceiveEngine.h"
#include "link/MidiCntrState.h"

namespace juce
{
    // The framework's own one-step message dispatch (what a host's idle call drives).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// 100 programs of 2048 bytes received from the emulated keyboard through virtual ports that carry
// bytes at MIDI cable speed (31250 baud). The baseline is the wire time of every byte of the
// exchange (requests and replies, one after the other); overhead_pct is how much longer the whole
// receive took than that.
static void BM_BulkReceive100x2048AtCableSpeed (benchmark::State& state)
{
    constexpr int count = 100, size = 2048, first = 4096;
    VirtualMidiDevices devices;
    EmulatedKeyboard keyboard (devices);
    devices.setWireSpeed (VirtualMidiDevices::midiCableMsPerByte);

    std::vector<uint8_t> image (20, (uint8_t) ' ');
    for (int i = 0; i < size; ++i)
        image.push_back ((uint8_t) (i * 7));
    for (int id = first; id < first + count; ++id)
        keyboard.objects().putImage (138, id, image);

    MidiCntrState controller (devices);
    controller.getConnection().selectInputPort (1);
    controller.getConnection().selectOutputPort (1);
    devices.setRecording (keyboard.getOutputIdentifier(), false);
    BulkReceiveEngine engine (BulkReceiveEngine::linkOf (controller.getTransfers().getReceiveTarget()));

    const auto dataReply = EmulatedObjectMemory::dataReply (138, first, 0, size, std::vector<uint8_t> ((size_t) size)).size();
    const auto infoReply = EmulatedObjectMemory::infoReply (138, first, size, "x").size();
    const size_t bytesPerObject = 13 + infoReply + 19 + dataReply;
    const double wireMs = (double) (bytesPerObject * count) * VirtualMidiDevices::midiCableMsPerByte;

    int stored = 0;
    for (auto _ : state)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        engine.startRange (138, first, first + count - 1);
        while (engine.isRunning())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        state.SetIterationTime (elapsed / 1000.0);
        stored = engine.getProgress().stored;
        state.counters["wire_ms"] = wireMs;
        state.counters["elapsed_ms"] = elapsed;
        state.counters["overhead_pct"] = (elapsed - wireMs) / wireMs * 100.0;
    }
    state.counters["stored"] = stored;
}
BENCHMARK (BM_BulkReceive100x2048AtCableSpeed)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
