#include <benchmark/benchmark.h>
#include "HostProcessEnvironment.h"
#include "emulator/EmulatedKeyboard.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"
#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace
{
    struct EventBlocks
    {
        std::vector<double> plainMs, eventsMs;
        double dropped = 0.0, reached = -1.0, noteOffsReached = -1.0;
    };

    // One process of our test host that times blocks of the plug-in through its VST 2 entry: each
    // round a plain block (the copy of its audio, no events) and then a block with numEvents host
    // events in one list (see --time-event-blocks in tools/testhost/HostMain.cpp). No display, a
    // profile of its own; with withKeyboard, the emulated keyboard on the plug-in's port and its
    // transcript in home. Empty when the host failed.
    EventBlocks timeEventBlocks (const juce::File& home, int numEvents, const char* pattern, int rounds,
                                 bool withKeyboard = false)
    {
        home.createDirectory();
        juce::StringArray extra;
        if (withKeyboard)
        {
            const juce::String port (EmulatedKeyboard::defaultPortName);
            DataFolder folder (home.getChildFile (".config").getChildFile ("Ombrel TZ5"));
            folder.folder().createDirectory();
            SafeWrite::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), folder.portFile());
            extra.add ("OMBREL_EMULATED_KEYBOARD=1");
            extra.add ("OMBREL_EMULATOR_TRANSCRIPT=" + home.getChildFile ("transcript.txt").getFullPathName());
        }
        HostProcessEnvironment envp (home, false, extra);

        const auto text = runHostForOutput ({ OMBREL_HOST_PATH, OMBREL_VST_PATH, "--time-event-blocks",
                                              juce::String (numEvents), pattern, juce::String (rounds) }, envp);
        if (! text)
            return {};

        EventBlocks blocks;
        for (auto& line : juce::StringArray::fromLines (juce::String (*text)))
        {
            const auto value = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
            if (line.startsWith ("plain-ms "))
                blocks.plainMs.push_back (value);
            else if (line.startsWith ("events-ms "))
                blocks.eventsMs.push_back (value);
            else if (line.startsWith ("dropped "))
                blocks.dropped = value;
            else if (line.startsWith ("reached "))
                blocks.reached = value;
            else if (line.startsWith ("note-offs-reached "))
                blocks.noteOffsReached = value;
        }
        return (int) blocks.eventsMs.size() == rounds && (int) blocks.plainMs.size() == rounds ? blocks : EventBlocks {};
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const auto n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }

    // The block times both benchmarks give: medians with and without events, their ratio and the
    // slowest block with events; returns that slowest.
    double countTimes (benchmark::State& state, const EventBlocks& blocks)
    {
        const double events = median (blocks.eventsMs), plain = median (blocks.plainMs);
        state.counters["events_ms"] = events;
        state.counters["plain_ms"] = plain;
        state.counters["ratio"] = events / plain;
        const double worst = *std::max_element (blocks.eventsMs.begin(), blocks.eventsMs.end());
        state.counters["worst_ms"] = worst;
        return worst;
    }
}

// A host that sends state.range (0) events in one block of 512 samples at 48 kHz, through the
// plug-in's VST 2 entry as a host calls it (effProcessEvents, then the block), beside the plain block
// without events in the same process, alternating. Argument 1 is the pattern that costs the
// framework's own MIDI buffer most: 0 every event at one sample (each would be put in after walking
// all held), 1 two of the longest system-exclusive events at the last sample first and short events at
// the first after them (each would move all bytes held). Counters: events_ms and plain_ms (medians), their
// ratio, the slowest block with events and its share of the block's real-time budget (10.67 ms; on a
// busy machine the slowest also holds the times the process was not running),
// and the events dropped per block (on the way in: none).
static void BM_HostEventFloodAgainstPlainBlock (benchmark::State& state)
{
    constexpr int rounds = 41;
    constexpr double budgetMs = 512.0 / 48.0;
    const int numEvents = (int) state.range (0);
    const char* pattern = state.range (1) == 0 ? "notes" : "sysex-first";
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ombrel-event-flood-bench");
    home.deleteRecursively();

    for (auto _ : state)
    {
        const auto blocks = timeEventBlocks (home, numEvents, pattern, rounds);
        if (blocks.eventsMs.empty())
        {
            state.SkipWithError ("the test host failed");
            break;
        }
        const double worst = countTimes (state, blocks);
        state.counters["worst_of_budget"] = worst / budgetMs;
        state.counters["dropped_per_block"] = blocks.dropped / (rounds + 1);   // the untimed round too
    }
    home.deleteRecursively();
    state.SetLabel ((juce::String (numEvents) + " events, " + pattern).toStdString());
}
BENCHMARK (BM_HostEventFloodAgainstPlainBlock)->ArgsProduct ({ { 4096, 65536 }, { 0, 1 } })
    ->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// A busy host's long block through the plug-in's VST 2 entry, to the emulated keyboard: 8192 samples at
// 44.1 kHz (185.8 ms) with state.range (0) events on channel 1, 8 note-ons at its first sample,
// controller 1 across it (which passes the thru filter) and 8 note-offs at its last sample, beside the
// plain block of the same size in the same process. Counters as above, the block's share of its own
// time (block_share: the slowest block with events over 185.8 ms), and what of one such block reached
// the keyboard: every one of its messages (to_keyboard, of sent) and its note-offs (note_offs, of 8).
// What does not reach it is what the block could not hand to the send thread within its share of the
// send queue (half the room it found; the note-offs go past that), dropped and counted.
static void BM_HostEventBlockToTheKeyboard (benchmark::State& state)
{
    constexpr int rounds = 21;
    constexpr double blockMs = 8192.0 / 44.1;
    const int numEvents = (int) state.range (0);
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ombrel-event-block-bench");
    home.deleteRecursively();

    for (auto _ : state)
    {
        const auto blocks = timeEventBlocks (home, numEvents, "keyboard", rounds, true);
        if (blocks.eventsMs.empty() || blocks.reached < 0.0)
        {
            state.SkipWithError ("the test host failed");
            break;
        }
        const double worst = countTimes (state, blocks);
        state.counters["block_share"] = worst / blockMs;
        state.counters["sent"] = numEvents;
        state.counters["to_keyboard"] = blocks.reached;
        state.counters["note_offs"] = blocks.noteOffsReached;
        state.counters["dropped"] = blocks.dropped;   // counted over every block of the run
    }
    home.deleteRecursively();
    state.SetLabel ((juce::String (numEvents) + " events in 8192 samples, note-offs last").toStdString());
}
BENCHMARK (BM_HostEventBlockToTheKeyboard)->Arg (700)->Arg (2000)->Arg (4096)->Arg (20000)->Arg (65536)
    ->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
