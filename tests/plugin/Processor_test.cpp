/*
 * Tests of OmbrelAudioProcessor covering the rate index table, the bus layouts it accepts, its
 * handling of bad sample rates, and how host and keyboard MIDI become the editor's packed events.
 * They also cover how events taken in through the VST 2 entry merge with the block's buffer, how
 * dropped events are counted and logged, how the host-bound queue is spread over a block, and the
 * order of startup and shutdown steps. Most tests share the Processor fixture, and eventsAfter
 * drains the controller before and after one processBlock so only that block's events are
 * returned.
 */
#include <gtest/gtest.h>
#include "link/HostBoundQueue.h"
#include "link/LifecycleTrace.h"
#include "link/MidiEventCode.h"
#include "plugin/HostEventFilter.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <cmath>
#include <functional>
#include <thread>

namespace
{
    // An editor event: kind, channel index, data bytes.
    constexpr uint32_t ev (uint32_t kind, uint32_t channel, uint32_t d1, uint32_t d2) { return MidiEventCode::pack (kind, channel, d1, d2); }

    // A channel message, the editor's events it makes, and the notes sounding after it.
    struct Translation
    {
        // Label printed with a failing case.
        const char* what;
        juce::MidiMessage message;
        std::vector<uint32_t> events;
        // Only the keyboard-and-host test checks this; HostMidiTranslation leaves it empty.
        std::vector<int> sounding {};
    };

    // The editor's events of a block holding the messages.
    std::vector<uint32_t> eventsAfter (OmbrelAudioProcessor& p, const std::vector<juce::MidiMessage>& messages)
    {
        // Drain first, so events left by earlier calls are not counted as this block's.
        p.getController().drainMidiEvents();
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        // A cleared 16-sample stereo block; its audio is never checked here.
        juce::AudioBuffer<float> audio (2, 16);
        audio.clear();
        p.processBlock (audio, midi);
        return p.getController().drainMidiEvents();
    }
}

// home is declared before processor, so the folder exists when the processor is built and, members
// being destroyed in reverse order, still exists while it shuts down.
class Processor : public ::testing::Test
{
protected:
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
};

TEST (ProcessorRates, RateIndexTable)
{
    // Rates outside the six listed, such as 32000 and 0, map to index 0, the same as 44100.
    const std::pair<int, int> cases[] = { { 44100, 0 }, { 48000, 1 }, { 88200, 2 }, { 96000, 3 },
                                          { 176400, 4 }, { 192000, 5 }, { 32000, 0 }, { 0, 0 } };
    for (auto [rate, index] : cases)
        EXPECT_EQ (OmbrelAudioProcessor::rateIndexFor (rate), index) << rate;
}

TEST_F (Processor, LayoutsAreMonoOrStereoAndTheHostSeesTwoInTwoOut)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Mono or stereo is accepted on either side, and so is a disabled input. A disabled output or
    // more than two channels is rejected, and so is a two-channel discrete set, so the channel
    // set's kind matters and not only its count.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },      { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },        { Set::stereo(), Set::mono(), true },
        { Set::disabled(), Set::stereo(), true },    { Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::quadraphonic(), false }, { Set::createLCR(), Set::stereo(), false },
        { Set::discreteChannels (2), Set::stereo(), false }, { Set::stereo(), Set::discreteChannels (64), false },
    };
    for (const auto& c : cases)
    {
        // Each layout has exactly one input and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " in, " << c.out.getDescription() << " out";
    }

    // What the VST 2 wrapper asks when a host loads the plug-in.
    EXPECT_EQ (processor.getBus (true, 0)->getMaxSupportedChannels (64), 2);
    // Asked for up to 64 channels, each bus reports at most 2.
    EXPECT_EQ (processor.getBus (false, 0)->getMaxSupportedChannels (64), 2);
}

TEST_F (Processor, RateCodeFollowsTheHostRateTruncated)
{
    // 44100.5 is truncated to 44100.0, which gives index 0.
    processor.prepareToPlay (44100.5, 256);
    EXPECT_EQ (processor.getController().getRateIndex(), 0);
    EXPECT_EQ (processor.getController().getSampleRate(), 44100.0);
    EXPECT_EQ (processor.getController().getBlockSize(), 256);

    // The rate becomes 32000 while the index stays 0, as rateIndexFor gives for 32000.
    processor.updateRateCode (32000);
    EXPECT_EQ (processor.getController().getRateIndex(), 0);
    EXPECT_EQ (processor.getController().getSampleRate(), 32000.0);
    processor.updateRateCode (96000);
    EXPECT_EQ (processor.getController().getRateIndex(), 3);
}

TEST_F (Processor, SampleRatesNoHostCanMeanKeepTheLastGoodOne)
{
    auto& ctl = processor.getController();
    juce::AudioBuffer<float> audio (2, 64);
    // Zero, negative, absurdly large, infinite and NaN rates.
    for (double rate : { 0.0, -1.0, 1e10, -1e10, HUGE_VAL, std::nan ("") })
    {
        // Each round first restores a good 48000 state, so every bad rate starts from the same
        // point.
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);

        processor.prepareToPlay (rate, 64);
        EXPECT_EQ (ctl.getSampleRate(), 48000.0) << rate;
        EXPECT_EQ (ctl.getRateIndex(), 1) << rate;

        // A block whose rate went bad on the way still runs, on the last good rate.
        processor.setRateAndBufferSizeDetails (rate, 64);
        juce::MidiBuffer midi;
        // The note is there to show the block still consumes its MIDI after a bad rate.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        processor.processBlock (audio, midi);
        EXPECT_TRUE (midi.isEmpty()) << rate;
        EXPECT_EQ (ctl.getSampleRate(), 48000.0) << rate;
        EXPECT_EQ (ctl.getRateIndex(), 1) << rate;
    }
}

TEST_F (Processor, HostMidiTranslation)
{
    using M = juce::MidiMessage;
    using Case = Translation;

    // Juce channels 1 to 16 become indexes 0 to 15. Bank MSB, aftertouch and sysex give no event.
    // A note on with velocity 0 and a note off both give 0x80 with velocity 0. Pitch bend 0x3FFF
    // splits into the 7-bit bytes 0x7F and 0x7F.
    const Case cases[] = {
        { "bank LSB",        M::controllerEvent (3, 32, 5),  { ev (0xB0, 2, 32, 5) } },
        { "bank MSB",        M::controllerEvent (3, 0, 9),   {} },
        { "mod wheel",       M::controllerEvent (3, 1, 64),  { ev (0xB0, 2, 1, 64) } },
        { "volume",          M::controllerEvent (16, 7, 90), { ev (0xB0, 15, 7, 90) } },
        { "note on",         M::noteOn (1, 60, (juce::uint8) 100), { ev (0x90, 0, 60, 100) } },
        { "velocity 0",      M::noteOn (2, 61, (juce::uint8) 0),   { ev (0x80, 1, 61, 0) } },
        { "note off",        M::noteOff (2, 61, (juce::uint8) 40), { ev (0x80, 1, 61, 0) } },
        { "pitch bend",      M::pitchWheel (4, 0x3FFF),      { MidiEventCode::packPitchBend (3, 0x7F, 0x7F) } },
        { "program change",  M::programChange (10, 42),      { ev (0xC0, 9, 0, 42) } },
        { "aftertouch",      M::channelPressureChange (1, 3), {} },
        { "sysex",           M::createSysExMessage ("\x01\x02", 2), {} },
    };

    // All cases run on one processor in turn, so the state checked below is what they left.
    for (const auto& c : cases)
        EXPECT_EQ (eventsAfter (processor, { c.message }), c.events) << c.what;

    auto& ctl = processor.getController();
    // The bank LSB of 5 on channel index 2 is kept, while the MSB of 9 sent to that channel leaves
    // bankSelectMsb at 0.
    EXPECT_EQ (ctl.getHostProgramRows().bankSelectLsb[2].load(), 5);
    EXPECT_EQ (ctl.getHostProgramRows().bankSelectMsb[2].load(), 0);
    EXPECT_EQ (ctl.getHostProgramRows().program[9].load(), 42);
    // Note 60 is still sounding; note 61 was turned off by the velocity-0 and note-off cases.
    EXPECT_EQ (ctl.getNoteTable()[60].load(), 1);
    EXPECT_EQ (ctl.getNoteTable()[61].load(), 0);
}

// The host's channel messages and the keyboard's show alike in the editor: the same events, the same
// notes sounding. All notes off ends every note and is one event, from either side.
TEST_F (Processor, TheHostsAndTheKeyboardsNotesAndWheelsShowAlike)
{
    using M = juce::MidiMessage;
    using Case = Translation;   // sounding: the notes sounding after it (60, 64 and 127 sound before)
    // The note table is keyed by note alone, so each off ends its note whatever channel started
    // it. Pitch bend 0x2345 (9029) splits into LSB 9029 − 70·128 = 69 (0x45) and MSB 70 (0x46).
    // All notes off on channel 6 ends notes begun on channels 1 to 3.
    const Case cases[] = {
        { "note on",        M::noteOn (1, 62, (juce::uint8) 100), { ev (0x90, 0, 62, 100) }, { 60, 62, 64, 127 } },
        { "velocity 0",     M::noteOn (2, 64, (juce::uint8) 0),   { ev (0x80, 1, 64, 0) },   { 60, 127 } },
        { "note off",       M::noteOff (3, 127, (juce::uint8) 40), { ev (0x80, 2, 127, 0) }, { 60, 64 } },
        { "pitch bend",     M::pitchWheel (4, 0x2345),            { MidiEventCode::packPitchBend (3, 0x45, 0x46) }, { 60, 64, 127 } },
        { "mod wheel",      M::controllerEvent (5, 1, 64),        { ev (0xB0, 4, 1, 64) },   { 60, 64, 127 } },
        { "all notes off",  M::controllerEvent (6, 123, 0),       { ev (0xB0, 5, 123, 0) },  {} },
    };

    auto& ctl = processor.getController();
    // Notes whose table entry is non-zero, in ascending order.
    const auto sounding = [&ctl]
    {
        std::vector<int> notes;
        for (int n = 0; n < 128; ++n)
            if (ctl.getNoteTable()[(size_t) n].load() != 0)
                notes.push_back (n);
        return notes;
    };
    const std::vector<M> before { M::noteOn (1, 60, (juce::uint8) 90), M::noteOn (2, 64, (juce::uint8) 90), M::noteOn (3, 127, (juce::uint8) 90) };
    // Both paths drain before and after, so each returns only what its one message made; the
    // keyboard path passes a null source.
    const std::function<std::vector<uint32_t> (const M&)> paths[] = {
        [&] (const M& m) { return eventsAfter (processor, { m }); },
        [&] (const M& m) { ctl.drainMidiEvents(); ctl.handleIncomingMidiMessage (nullptr, m); return ctl.drainMidiEvents(); },
    };
    for (const char* side : { "host", "keyboard" })
        for (const auto& c : cases)
        {
            // The first letter of the side picks the path.
            const auto& path = paths[side[0] == 'h' ? 0 : 1];
            // Each case starts from just the three notes of before; the events those make are
            // dropped by the path's own drain.
            ctl.clearNoteTable();
            for (const auto& m : before)
                path (m);
            EXPECT_EQ (path (c.message), c.events) << side << ": " << c.what;
            EXPECT_EQ (sounding(), c.sounding) << side << ": " << c.what;
        }
}

TEST_F (Processor, HostEventsTakenInAndInTheBufferAreReadTogetherInOrder)
{
    // What the VST 2 entry took in for the block, and a buffer of the host's own, both in sample order;
    // at one sample, what was taken in first.
    auto& inbox = processor.getHostEvents();
    // Inbox entries are added out of sample order, 12 before 0, and interleaved with the buffer's
    // events.
    const uint8_t on[] { 0x90, 60, 100 }, wheel[] { 0xB0, 1, 9 }, off[] { 0x80, 60, 0 };
    inbox.add (12, off, 3);
    inbox.add (0, on, 3);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 5), 4);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 7), 12);
    // Added after the buffer's sample-4 event, yet expected before it, since at one sample the
    // inbox comes first.
    inbox.add (4, wheel, 3);

    processor.getController().drainMidiEvents();
    juce::AudioBuffer<float> audio (2, 16);
    audio.clear();
    processor.processBlock (audio, midi);
    // All on channel index 0, ordered by sample 0, 4, 4, 12, 12.
    EXPECT_EQ (processor.getController().drainMidiEvents(),
               (std::vector<uint32_t> { ev (0x90, 0, 60, 100), ev (0xB0, 0, 1, 9), ev (0xB0, 0, 1, 5), ev (0x80, 0, 60, 0),
                                        ev (0xB0, 0, 1, 7) }));
    // Read once: the next block starts empty.
    EXPECT_TRUE (inbox.isEmpty());
}

TEST_F (Processor, DroppedHostEventsAreLogged)
{
    // Log capture starts before the preparation, so the dropped-events line is caught.
    testsupport::LogLines log;
    // The log looks from the host's first preparation on, which comes before its first events.
    processor.prepareToPlay (48000.0, 512);
    // A block past full, then a system-exclusive event too long for the framework's buffer.
    auto& inbox = processor.getHostEvents();
    const uint8_t wheel[] { 0xB0, 1, 9 };
    // Add until the inbox refuses; that refused add is the first dropped event.
    while (inbox.add (1, wheel, 3)) {}
    // One byte longer than HostEventFilter::largestCarried, framed by 0xF0 and 0xF7, so take
    // rejects it as the second drop.
    std::vector<char> dump (HostEventFilter::largestCarried + 1, 0x11);
    dump.front() = (char) 0xF0;
    dump.back() = (char) 0xF7;
    VstMidiSysexEvent sysex {};
    sysex.type = kVstSysExType;
    sysex.dumpBytes = (VstIntPtr) dump.size();
    sysex.sysexDump = dump.data();
    // Aligned raw storage sized for a VstEvents header plus one more event pointer.
    alignas (VstEvents) unsigned char storage[sizeof (VstEvents) + sizeof (VstEvent*)] {};
    auto* list = reinterpret_cast<VstEvents*> (storage);
    list->numEvents = 1;
    list->events[0] = reinterpret_cast<VstEvent*> (&sysex);
    HostEventFilter::take (list, inbox);
    // Clearing the inbox does not reset the dropped count.
    inbox.clear();

    EXPECT_EQ (processor.getNumDroppedHostEvents(), 2u);
    // The same count is read through the manufacturer-specific call with droppedEventsTag.
    EXPECT_EQ (processor.handleVstManufacturerSpecific (HostEventFilter::droppedEventsTag, 0, nullptr, 0.0f), 2);
    // The log line can appear later than the drops, so messages are pumped until it shows.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return log.all().contains ("TZ5 Ombrel: 2 MIDI events from the host dropped"); }))
        << log.all();
}

TEST_F (Processor, HostBoundQueueSpreadsOverTheBlockInQueueOrder)
{
    auto& ctl = processor.getController();
    {
        // Out-of-order stamps and a wrap of the millisecond counter between two entries.
        const uint32_t base = 0xFFFFFFF0u;
        ctl.getHostBoundQueue().push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), base + 4);
        ctl.getHostBoundQueue().push (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1), base);
        ctl.getHostBoundQueue().push (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 1), base + 26);
    }
    juce::MidiBuffer host;
    // A 270-sample block.
    processor.handleHostMidi (host, 270);

    std::vector<std::pair<int, int>> placed;
    for (const auto m : host)
        placed.emplace_back (m.getMessage().getNoteNumber(), m.samplePosition);
    // Stamps span 0..26 around the wrap: 270 / 27 = 10 samples per millisecond.
    EXPECT_EQ (placed, (std::vector<std::pair<int, int>> { { 61, 0 }, { 60, 40 }, { 62, 260 } }));
    // Every entry is placed, and the queue is left empty.
    EXPECT_EQ (ctl.getHostBoundQueue().size(), 0u);
}

TEST_F (Processor, HostMidiIsConsumedAndAudioPassesThrough)
{
    // Two inputs and two outputs at 48000.
    processor.setPlayConfigDetails (2, 2, 48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    // A fixed seed gives the same noise each run; original keeps a copy to compare against.
    juce::Random rng (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            audio.setSample (ch, i, rng.nextFloat() * 2.0f - 1.0f);
    juce::AudioBuffer<float> original (audio);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 9);
    processor.processBlock (audio, midi);

    EXPECT_TRUE (midi.isEmpty());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (audio.getReadPointer (ch), original.getReadPointer (ch), 64 * sizeof (float)), 0);
    // One editor event each for the note and the volume controller.
    EXPECT_EQ (processor.getController().drainMidiEvents().size(), 2u);
}

TEST_F (Processor, OutputsWithoutAnInputAreCleared)
{
    auto layout = processor.getBusesLayout();
    // A mono input with stereo output leaves output channel 1 with no input.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 32);
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);

    juce::AudioBuffer<float> audio (2, 32);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, 32);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    // Channel 0 keeps its 0.5 while channel 1 is cleared to silence.
    EXPECT_EQ (audio.getMagnitude (0, 0, 32), 0.5f);
    EXPECT_EQ (audio.getMagnitude (1, 0, 32), 0.0f);
}

TEST (ProcessorLifecycle, StartupAndShutdownRunInOrder)
{
    testsupport::TempFolder home;
    juce::StringArray steps;
    juce::CriticalSection stepsLock;
    // Every traced step is appended under stepsLock.
    LifecycleTrace::setSink ([&] (const juce::String& s) { const juce::ScopedLock sl (stepsLock); steps.add (s); });
    {
        OmbrelAudioProcessor processor { home.folder() };
        auto& ctl = processor.getController();
        EXPECT_EQ (ctl.getSettings().size() >= MidiCntrState::settingsExtraEntries, true);
        // Every channel's selected program is -1 or above.
        for (int ch = 0; ch < 16; ++ch)
            EXPECT_EQ (ctl.getParameterLink().getSelectedProgram (ch) >= -1, true);
        // The ports open after the link flags: nothing can arrive before the controller knows them.
        EXPECT_GT (steps.indexOf ("startup: ports"), steps.indexOf ("startup: link flags"));
        // The ports are the last startup step.
        EXPECT_EQ (steps[steps.size() - 1], "startup: ports");
    }
    // The processor's scope has ended by here, so its shutdown steps are already in steps.
    LifecycleTrace::setSink (nullptr);
    // With no input open there is nothing to close first; the files, then the ports.
    const char* order[] = { "shutdown: state files", "shutdown: settings", "shutdown: bank files",
                            "shutdown: ports", "shutdown: done" };
    // A missing step gives indexOf -1 and fails the comparison after it; the check below makes
    // sure the first step is there.
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_GT (steps.indexOf (order[i]), steps.indexOf (order[i - 1])) << order[i];
    EXPECT_GE (steps.indexOf ("shutdown: state files"), 0);
}

TEST_F (Processor, KeyboardThruWhileTheAudioThreadDrains)
{
    auto& ctl = processor.getController();
    // With thru on, keyboard messages pass to the host-bound queue and leave through
    // processBlock's MIDI buffer.
    ctl.setThruPortToHost (true);
    processor.prepareToPlay (48000.0, 64);

    constexpr int sent = 3000;
    std::atomic<bool> done { false };
    // Sends keyboard notes from its own thread while this thread runs blocks.
    std::thread midiInput ([&]
    {
        for (int i = 0; i < sent; ++i)
            ctl.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 1));
        done = true;
    });

    int received = 0;
    juce::AudioBuffer<float> audio (2, 64);
    // guard bounds the loop in case the count never reaches sent.
    for (int guard = 0; guard < 1000000 && (! done || received < sent); ++guard)
    {
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        received += midi.getNumEvents();
        // Once sending is done, an empty block and an empty queue end the loop even if fewer than
        // sent arrived.
        if (done && guard > 0 && midi.isEmpty())
        if (ctl.getHostBoundQueue().size() == 0)
            break;
    }
    midiInput.join();
    // Entries may give way after 500 ms if the drain lags, never more than were sent.
    EXPECT_GT (received, 0);
    // Entries can be dropped but never duplicated.
    EXPECT_LE (received, sent);
}
