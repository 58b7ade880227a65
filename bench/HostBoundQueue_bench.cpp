#include <benchmark/benchmark.h>
#include "link/HostBoundQueue.h"

// The keyboard's messages for the host with no audio block draining them: the cost per incoming
// message at a given number of live entries (the rate is set so that half a second holds that many).
// The cost must not grow with the queue.
static void BM_HostBoundFloodWithoutDrain (benchmark::State& state)
{
    const auto live = (double) state.range (0);
    HostBoundQueue queue;
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1);
    const double msPerMessage = (double) HostBoundQueue::lifetimeMs / live;
    double now = 0.0;
    for (auto _ : state)
    {
        queue.push (message, (uint32_t) (int64_t) now);
        now += msPerMessage;
    }
    state.counters["queued"] = (double) queue.size();
    state.counters["dropped"] = (double) queue.numDropped();
}
BENCHMARK (BM_HostBoundFloodWithoutDrain)->Arg (16)->Arg (800)->Arg (2048)->Arg (100000);
