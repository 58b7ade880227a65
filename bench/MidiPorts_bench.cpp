#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "link/MIDI_PORTS_Control.h"
#include "emulator/VirtualMidiDevices.h"

// A 2048-byte system-exclusive message through the port controller and a virtual output: from the
// send until its last piece has gone out on the output's delivery thread. The counter wire_ms is the
// time the same bytes take on a MIDI cable at 31250 baud (10 bits a byte), for comparison.
static void BM_SysexSend2048 (benchmark::State& state)
{
    constexpr size_t size = 2048;
    VirtualMidiDevices devices;
    const auto out = devices.addOutput ("Bench");
    devices.setRecording (out, false);

    std::mutex lock;
    std::condition_variable done;
    size_t bytesOut = 0;
    devices.setReceiver (out, [&] (const DeliveredMidi& d)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            bytesOut += d.bytes.size();
        }
        done.notify_all();
    });

    MIDI_PORTS_Control ports (devices);
    ports.rebuildDeviceList (MIDI_PORTS_Control::Side::output);
    ports.openOutput (0);

    juce::MemoryBlock message (size);
    auto* b = static_cast<uint8_t*> (message.getData());
    for (size_t i = 0; i < size; ++i)
        b[i] = (uint8_t) (i & 0x7F);
    b[0] = 0xF0;
    b[size - 1] = 0xF7;

    for (auto _ : state)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            bytesOut = 0;
        }
        ports.sendSysex (message);
        std::unique_lock<std::mutex> sl (lock);
        done.wait (sl, [&] { return bytesOut >= size; });
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) size);
    state.counters["wire_ms"] = (double) size * 10.0 / 31250.0 * 1000.0;
}
BENCHMARK (BM_SysexSend2048)->Unit (benchmark::kMicrosecond);
