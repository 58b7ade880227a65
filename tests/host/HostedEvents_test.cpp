#include <gtest/gtest.h>
#include "VstTestHost.h"
#include "link/BlockTimeline.h"
#include "model/ParameterTable.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"
#include "store/SettingsFile.h"
#include "plugin/HostEventFilter.h"
#include "support/EmulatorTranscript.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>

// The built plug-in in our host with the emulated keyboard in place of hardware. The plug-in must be
// loaded with the emulated keyboard enabled and a transcript file named (OMBREL_EMULATED_KEYBOARD,
// OMBREL_EMULATOR_TRANSCRIPT): CTest runs this suite on its own that way.
using testsupport::readTranscript;
using Line = testsupport::TranscriptLine;

class HostedEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto transcriptPath = juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATOR_TRANSCRIPT", {});
        if (transcriptPath.isEmpty() || juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
            OMBREL_MISSING_PREREQUISITE ("runs only with the emulated keyboard enabled");
        transcript = juce::File (transcriptPath);
        transcript.deleteFile();

        auto settings = SettingsFile::makeDefaultSettings();
        settings.set (43, "1");   // MIDI clock to the keyboard
        SettingsFile::writeSettingsText (SettingsFile::joinSettingsText (settings), home.folder().settingsFile());
        const juce::String port ("TZ5 Emulated Keyboard");
        SafeWrite::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), home.folder().portFile());

        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
        host.open (48000.0, 480);
        host.resume();
    }

    // Waits until the transcript holds a line that satisfies the condition.
    bool waitForLine (const std::function<bool (const Line&)>& condition, int timeoutMs = testsupport::waitBoundMs)
    {
        return testsupport::pumpUntil ([&]
        {
            for (const auto& l : readTranscript (transcript))
                if (condition (l))
                    return true;
            return false;
        }, timeoutMs);
    }

    testsupport::UserFolder home;
    juce::File transcript;
    VstTestHost host;
};

TEST_F (HostedEvents, HostAutomationReachesTheKeyboard)
{
    // Controller 7 of channel 3, a plain controller to the keyboard.
    host.setParameter (ParameterTable::controllerIndex (2, 7), 100.0f / 127.0f);
    EXPECT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0xB2, 7, 100 }; }));
}

TEST_F (HostedEvents, SelectingAnArrangementReportsItsValuesToTheHostInGestures)
{
    host.takeAutomation();
    host.setProgram (1);

    // The plug-in reports from its own message thread, and the host hears it in its next block:
    // begin the gesture, then the automated value.
    std::vector<VstTestHost::AutomationRecord> records;
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        host.processSilence();
        for (auto& r : host.takeAutomation())
            records.push_back (r);
        return std::any_of (records.begin(), records.end(), [] (auto& r) { return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode; });
    }));
    const auto begin = std::find_if (records.begin(), records.end(), [] (auto& r) { return r.opcode == audioMasterBeginEdit && r.index == ParameterTable::playingMode; });
    const auto automate = std::find_if (records.begin(), records.end(), [] (auto& r) { return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode; });
    ASSERT_NE (begin, records.end());
    EXPECT_LT (begin - records.begin(), automate - records.begin());

    // With "program change with automation" on (the default), the 16 channels' program selects go out.
    EXPECT_TRUE (testsupport::pumpUntil ([&]
    {
        int selects = 0;
        for (const auto& l : readTranscript (transcript))
            selects += (l.bytes.size() > 5 && l.bytes[0] == 0xF0) ? 1 : 0;
        return selects >= 16;
    }));

    // The mode's gesture ends, once its reports are quiet or at the latest when the plug-in closes.
    host.close();
    for (auto& r : host.takeAutomation())
        records.push_back (r);
    const auto ends = std::count_if (records.begin(), records.end(), [] (auto& r) { return r.opcode == audioMasterEndEdit && r.index == ParameterTable::playingMode; });
    const auto begins = std::count_if (records.begin(), records.end(), [] (auto& r) { return r.opcode == audioMasterBeginEdit && r.index == ParameterTable::playingMode; });
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, begins);
}

TEST_F (HostedEvents, PlayingTransportDrivesTheKeyboardsClockAndStoppingSendsStop)
{
    // Blocks of 10 ms paced against the clock as a host's audio callback is, on absolute deadlines;
    // unpaced, they run back to back as a host's do when it catches up after running late.
    std::vector<float> in (480, 0.0f), outL, outR;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int blocksRun = 0;
    auto runBlocks = [&] (int blocks, bool paced = true)
    {
        for (int b = 0; b < blocks; ++b)
        {
            host.process (in, in, outL, outR);
            ++blocksRun;
            const auto deadline = start + 10.0 * blocksRun;
            while (paced && juce::Time::getMillisecondCounterHiRes() < deadline)
                juce::Thread::sleep (1);
        }
    };

    host.transport.tempo = 120.0;          // 1000 samples, about 20.8 ms, per clock
    runBlocks (4);                         // stopped: stop and song position once
    host.transport.playing = true;
    runBlocks (96);                        // one second of playing, the end of it late:
    runBlocks (4, false);                  // the last clocks and the stop are handed over together
    host.transport.playing = false;
    runBlocks (2, false);
    runBlocks (2);
    host.suspend();

    // Everything has left once the transcript holds the second stop and its song position.
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        int stops = 0;
        const auto lines = readTranscript (transcript);
        for (const auto& l : lines)
            stops += l.bytes == std::vector<uint8_t> { 0xFC } ? 1 : 0;
        return stops == 2 && lines.back().bytes.size() == 3 && lines.back().bytes[0] == 0xF2;
    }));
    host.close();

    const auto lines = readTranscript (transcript);
    std::vector<double> clockTimes;
    int continues = 0, stops = 0;
    for (const auto& l : lines)
    {
        if (l.bytes == std::vector<uint8_t> { 0xF8 })  clockTimes.push_back (l.ms);
        if (l.bytes == std::vector<uint8_t> { 0xFB })  ++continues;
        if (l.bytes == std::vector<uint8_t> { 0xFC })  ++stops;
    }
    EXPECT_EQ (continues, 1);
    EXPECT_EQ (stops, 2);   // the first stopped block, then the stop after playing
    // One second at 120 bpm: 48 clocks (one every 1000 samples of 48000).
    ASSERT_GE (clockTimes.size(), 47u);
    ASSERT_LE (clockTimes.size(), 49u);

    // The stamps are the times the plug-in asked for; over the second they are spaced as the tempo
    // gives (20.83 ms), whatever the scheduling of single blocks.
    for (size_t i = 1; i < clockTimes.size(); ++i)
        EXPECT_GE (clockTimes[i], clockTimes[i - 1]);
    const double meanSpacing = (clockTimes.back() - clockTimes.front()) / (double) (clockTimes.size() - 1);
    EXPECT_NEAR (meanSpacing, 1000.0 / 48.0, 1.5);
}

TEST_F (HostedEvents, HostMidiWithBrokenDataBytesNeverReachesTheKeyboard)
{
    // VST 2 MIDI events as a broken host sends them: a note of 0x8F, a controller number and a
    // program with the top bit set, among sound notes.
    std::vector<float> in (480, 0.0f), outL, outR;
    host.process (in, in, outL, outR, { { 0, { 0x90, 0x8F, 0x40 } }, { 1, { 0xB0, 0x87, 0x10 } },
                                        { 2, { 0xC0, 0x85 } }, { 3, { 0x91, 0x3D, 0x50 } } });
    host.process (in, in, outL, outR, { { 0, { 0x80, 0xFF, 0x00 } }, { 5, { 0x81, 0x3D, 0x00 } } });
    ASSERT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x81, 0x3D, 0x00 }; }));

    std::vector<std::vector<uint8_t>> channelMessages;
    for (const auto& l : readTranscript (transcript))
        if (! l.bytes.empty() && l.bytes[0] >= 0x80 && l.bytes[0] < 0xF0)
            channelMessages.push_back (l.bytes);
    EXPECT_EQ (channelMessages, (std::vector<std::vector<uint8_t>> { { 0x91, 0x3D, 0x50 }, { 0x81, 0x3D, 0x00 } }));
}

TEST_F (HostedEvents, HostSysexTheFrameworkCannotCarryIsDroppedWholeAndCounted)
{
    // The framework's MIDI buffer keeps at most 65,529 bytes of one event; from 65,530 on its step
    // from one event to the next wraps. Each size goes in a block of its own with a note after it.
    std::vector<float> in (480, 0.0f), outL, outR;
    for (int size = 65529; size <= 65536; ++size)
    {
        std::vector<uint8_t> sysex ((size_t) size, (uint8_t) (size & 0x3F));
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        const auto note = (uint8_t) (size - 65529 + 40);
        host.process (in, in, outL, outR, { { 0, sysex }, { 10, { 0x90, note, 0x40 } } });
        ASSERT_TRUE (waitForLine ([note] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x90, note, 0x40 }; }))
            << "the block after a system-exclusive event of " << size << " bytes";
    }

    // Only the one the framework carries reaches the keyboard, whole; nothing of the others.
    std::vector<size_t> sysexSizes;
    for (const auto& l : readTranscript (transcript))
        if (! l.bytes.empty() && l.bytes[0] == 0xF0)
            sysexSizes.push_back (l.bytes.size());
    EXPECT_EQ (sysexSizes, std::vector<size_t> { 65529 });
    EXPECT_EQ (host.dispatch (effVendorSpecific, HostEventFilter::droppedEventsTag, 0), 7);
}

TEST_F (HostedEvents, ThruPassesOnlyWholeMessagesAtTheirOwnLength)
{
    // A stray F0, a system-exclusive message without its F7, a lone F7 and real-time bytes, each
    // followed by a note: the notes all arrive, a real-time byte goes as one byte, and only the whole
    // system-exclusive message goes at all.
    std::vector<float> in (480, 0.0f), outL, outR;
    host.process (in, in, outL, outR, { { 0, { 0xF0 } }, { 1, { 0x90, 60, 0x40 } },
                                        { 2, { 0xF0, 0x01, 0x02 } }, { 3, { 0x90, 61, 0x40 } },
                                        { 4, { 0xFF } }, { 5, { 0x90, 62, 0x40 } },
                                        { 6, { 0xF8 } }, { 7, { 0xF7 } }, { 8, { 0xF3, 0x05 } },
                                        { 9, { 0xF0, 0x7D, 0x01, 0xF7 } }, { 10, { 0x90, 63, 0x40 } } });
    ASSERT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x90, 63, 0x40 }; }));

    std::vector<std::vector<uint8_t>> got;
    for (const auto& l : readTranscript (transcript))
        if (! l.bytes.empty() && l.bytes[0] != 0xF8 && l.bytes[0] != 0xF2 && l.bytes[0] != 0xFA
            && l.bytes[0] != 0xFB && l.bytes[0] != 0xFC)   // the clock's own messages go beside
            got.push_back (l.bytes);
    EXPECT_EQ (got, (std::vector<std::vector<uint8_t>> {
        { 0x90, 60, 0x40 }, { 0x90, 61, 0x40 }, { 0xFF }, { 0x90, 62, 0x40 }, { 0xF3, 0x05 },
        { 0xF0, 0x7D, 0x01, 0xF7 }, { 0x90, 63, 0x40 } }));
}

namespace
{
    // One block of host events on one channel: 8 note-ons at its first sample, controllers spread
    // over it, 8 note-offs at its last sample, as a busy host hands over a long block of automation.
    struct FloodBlock
    {
        static constexpr int samples = 8192, notes = 8;

        FloodBlock (int channelIndex, int controllerNumber, int numControllers)
            : channel (channelIndex), controller (controllerNumber)
        {
            const auto ch = (uint8_t) channel;
            for (int i = 0; i < notes; ++i)
                noteOns.push_back ({ 0, { (uint8_t) (0x90 | ch), (uint8_t) (36 + i), 100 } });
            for (int i = 0; i < numControllers; ++i)
                controllers.push_back ({ 1 + i * (samples - 2) / numControllers,
                                         { (uint8_t) (0xB0 | ch), (uint8_t) controller, (uint8_t) (i % 128) } });
            // Released in the opposite order, all at one sample: the order they are listed in holds.
            for (int i = notes; --i >= 0;)
                noteOffs.push_back ({ samples - 1, { (uint8_t) (0x80 | ch), (uint8_t) (36 + i), 0 } });
        }

        // What the keyboard gets of it: the controllers only where they pass the thru filter.
        std::vector<std::vector<uint8_t>> expected() const
        {
            std::vector<std::vector<uint8_t>> bytes;
            for (const auto* group : { &noteOns, &controllers, &noteOffs })
                for (const auto& e : *group)
                    if (group != &controllers || controller == 1)
                        bytes.push_back (e.bytes);
            return bytes;
        }

        int channel, controller;
        std::vector<VstTestHost::MidiEvent> noteOns, controllers, noteOffs;
    };

    // A list of events as a host hands it over, valid while this lives.
    struct EventList
    {
        explicit EventList (const std::vector<VstTestHost::MidiEvent>& in)
            : events (in.size()), bytes (sizeof (VstEvents) + in.size() * sizeof (VstEvent*))
        {
            list()->numEvents = (int) in.size();
            for (size_t i = 0; i < in.size(); ++i)
            {
                auto& e = events[i];
                e.type = kVstMidiType;
                e.byteSize = (int) sizeof (e);
                e.deltaFrames = in[i].sampleOffset;
                std::copy (in[i].bytes.begin(), in[i].bytes.end(), e.midiData);
                list()->events[i] = reinterpret_cast<VstEvent*> (&e);
            }
        }
        VstEvents* list() { return reinterpret_cast<VstEvents*> (bytes.data()); }

        std::vector<VstMidiEvent> events;
        std::vector<uint8_t> bytes;
    };

    // Switches the host to blocks of FloodBlock's length at 44.1 kHz; a silent input of that length.
    std::vector<float> useFloodBlocks (VstTestHost& host)
    {
        host.suspend();
        host.dispatch (effSetSampleRate, 0, 0, nullptr, 44100.0f);
        host.dispatch (effSetBlockSize, 0, FloodBlock::samples);
        host.resume();
        return std::vector<float> (FloodBlock::samples, 0.0f);
    }
}

TEST_F (HostedEvents, EveryHostEventOfALongBusyBlockReachesTheKeyboardNoteOffsLast)
{
    const auto in = useFloodBlocks (host);
    std::vector<float> outL, outR;

    // Controller 1 passes the thru filter, controller 7 does not; each block on a channel of its own.
    const std::vector<FloodBlock> blocks { { 0, 1, 700 }, { 1, 1, 2000 }, { 2, 7, 700 }, { 3, 7, 2000 }, { 4, 1, 2000 } };
    for (size_t b = 0; b < 4; ++b)
    {
        auto events = blocks[b].noteOns;
        events.insert (events.end(), blocks[b].controllers.begin(), blocks[b].controllers.end());
        events.insert (events.end(), blocks[b].noteOffs.begin(), blocks[b].noteOffs.end());
        host.process (in, in, outL, outR, events);
    }
    // The last block in two lists and out of order: the note-offs and the controllers last to first,
    // then the note-ons.
    auto firstList = blocks[4].noteOffs;
    firstList.insert (firstList.end(), blocks[4].controllers.rbegin(), blocks[4].controllers.rend());
    EventList first (firstList);
    host.dispatch (effProcessEvents, 0, 0, first.list());
    host.process (in, in, outL, outR, blocks[4].noteOns);

    // A note at the end of one more block leaves after everything before it.
    const std::vector<uint8_t> last { 0x9F, 100, 1 };
    host.process (in, in, outL, outR, { { FloodBlock::samples - 1, last } });
    ASSERT_TRUE (waitForLine ([&] (const Line& l) { return l.bytes == last; }));

    std::vector<std::vector<std::vector<uint8_t>>> got (blocks.size());
    for (const auto& l : readTranscript (transcript))
        if (l.bytes.size() == 3 && l.bytes[0] >= 0x80 && l.bytes[0] < 0xF0 && (size_t) (l.bytes[0] & 0x0F) < blocks.size())
            got[(size_t) (l.bytes[0] & 0x0F)].push_back (l.bytes);
    for (const auto& block : blocks)
    {
        const auto& channel = got[(size_t) block.channel];
        const auto kind = [&channel] (int status)
        {
            return std::count_if (channel.begin(), channel.end(), [status] (auto& m) { return (m[0] & 0xF0) == status; });
        };
        EXPECT_EQ (kind (0x80), FloodBlock::notes) << "note-offs of channel " << block.channel + 1;
        EXPECT_TRUE (channel == block.expected())
            << "channel " << block.channel + 1 << ", " << block.controllers.size() << " of controller " << block.controller
            << ": got " << kind (0x90) << " note-ons, " << kind (0xB0) << " controllers, " << kind (0x80) << " note-offs";
    }
    EXPECT_EQ (host.dispatch (effVendorSpecific, HostEventFilter::droppedEventsTag, 0), 0);
}

// A flood of host events in one block, 8 notes struck at its first sample and released at its last,
// and at once an ordinary block of 16 after it: every note of the flood ends on the keyboard after
// it began, the block after arrives whole, and what the flood lost on the way is counted.
TEST_F (HostedEvents, AFloodEndsEveryNoteItStrikesAndTheBlockAfterItArrivesWhole)
{
    const auto in = useFloodBlocks (host);
    std::vector<float> outL, outR;

    // Each flood and the block after it on channels of their own.
    struct Case { int events, channel; };
    const Case cases[] { { 20000, 5 }, { 65536, 7 } };
    std::vector<FloodBlock> floods, after;
    for (const auto& c : cases)
    {
        floods.emplace_back (c.channel, 1, c.events - 2 * FloodBlock::notes);
        after.emplace_back (c.channel + 1, 1, 0);
        for (const auto* b : { &floods.back(), &after.back() })
        {
            auto events = b->noteOns;
            events.insert (events.end(), b->controllers.begin(), b->controllers.end());
            events.insert (events.end(), b->noteOffs.begin(), b->noteOffs.end());
            host.process (in, in, outL, outR, events);
        }
    }
    const auto lastNoteOff = after.back().noteOffs.back().bytes;
    ASSERT_TRUE (waitForLine ([&] (const Line& l) { return l.bytes == lastNoteOff; }));

    std::vector<std::vector<std::vector<uint8_t>>> got (16);
    for (const auto& l : readTranscript (transcript))
        if (l.bytes.size() == 3 && l.bytes[0] >= 0x80 && l.bytes[0] < 0xF0)
            got[(size_t) (l.bytes[0] & 0x0F)].push_back (l.bytes);
    size_t lost = 0;
    for (size_t i = 0; i < floods.size(); ++i)
    {
        // What of the flood arrived, in its order and once each, its notes all struck, then ended.
        const auto& flood = got[(size_t) floods[i].channel];
        const auto expected = floods[i].expected();
        bool inOrder = true;
        for (auto place = expected.begin(); const auto& m : flood)
        {
            place = std::find (place, expected.end(), m);
            if (place == expected.end())
            {
                inOrder = false;
                break;
            }
            ++place;
        }
        ASSERT_TRUE (inOrder) << cases[i].events << " events: out of their order, or more than sent";
        const auto firstOf = [&] (const std::vector<uint8_t>& m) { return std::find (flood.begin(), flood.end(), m) - flood.begin(); };
        for (int n = 0; n < FloodBlock::notes; ++n)
        {
            const auto on = firstOf (floods[i].noteOns[(size_t) n].bytes), off = firstOf (floods[i].noteOffs[(size_t) n].bytes);
            EXPECT_LT (on, (std::ptrdiff_t) flood.size()) << cases[i].events << " events: note " << n << " struck";
            EXPECT_LT (off, (std::ptrdiff_t) flood.size()) << cases[i].events << " events: note " << n << " ended";
            EXPECT_LT (on, off) << cases[i].events << " events: note " << n;
        }
        lost += expected.size() - flood.size();
        EXPECT_TRUE (got[(size_t) after[i].channel] == after[i].expected()) << "the block after " << cases[i].events << " events";
    }
    EXPECT_EQ ((size_t) host.dispatch (effVendorSpecific, HostEventFilter::droppedEventsTag, 0), lost);
}

// A host that places events before the block or far past it: they go at its first or its last
// sample, in the order the host listed them. A note ended "before" the block after it was struck at
// the block's first sample ends after it; one placed hours on goes with the block.
TEST_F (HostedEvents, EventsPlacedOutsideTheBlockGoWithinItInTheOrderListed)
{
    std::vector<float> in (480, 0.0f), outL, outR;
    const int positions[] { -1, -100000, INT_MIN, 10000000, INT_MAX };
    std::vector<VstTestHost::MidiEvent> events;
    for (int i = 0; i < (int) std::size (positions); ++i)
    {
        const auto note = (uint8_t) (40 + i);
        events.push_back ({ 0, { 0x99, note, 100 } });
        events.push_back ({ positions[i], { 0x89, note, 0 } });
        events.push_back ({ positions[i], { 0x9A, note, 100 } });
        events.push_back ({ positions[i], { 0x8A, note, 0 } });
    }
    EventList list (events);
    host.dispatch (effProcessEvents, 0, 0, list.list());
    host.process (in, in, outL, outR);
    // At the end of one more block: it leaves after everything before it.
    const std::vector<uint8_t> marker { 0x9F, 100, 1 };
    host.process (in, in, outL, outR, { { 479, marker } });
    ASSERT_TRUE (waitForLine ([&] (const Line& l) { return l.bytes == marker; }));

    std::vector<Line> got;
    for (const auto& l : readTranscript (transcript))
        if (l.bytes.size() == 3 && (l.bytes[0] & 0x0F) >= 9 && (l.bytes[0] & 0x0F) <= 10)
            got.push_back (l);
    ASSERT_FALSE (got.empty());
    for (int i = 0; i < (int) std::size (positions); ++i)
        for (const uint8_t ch : { 9, 10 })
        {
            const auto note = (uint8_t) (40 + i);
            const auto at = [&] (uint8_t status)
            {
                return std::find_if (got.begin(), got.end(), [&] (auto& l) { return l.bytes == std::vector<uint8_t> { (uint8_t) (status | ch), note, (uint8_t) (status == 0x90 ? 100 : 0) }; });
            };
            ASSERT_NE (at (0x90), got.end()) << "channel " << ch + 1 << ", position " << positions[i] << ": struck";
            ASSERT_NE (at (0x80), got.end()) << "channel " << ch + 1 << ", position " << positions[i] << ": ended";
            EXPECT_LT (at (0x90), at (0x80)) << "channel " << ch + 1 << ", position " << positions[i];
        }
    // All within the block's 10 ms (no output delay is set).
    const auto [first, last] = std::minmax_element (got.begin(), got.end(), [] (auto& a, auto& b) { return a.ms < b.ms; });
    EXPECT_LT (last->ms - first->ms, 10.0);
}

// Automation of a program's low half played back selects the program on the keyboard each time,
// also when the host's value is the one the plug-in holds (the framework's wrapper drops such a write).
TEST_F (HostedEvents, AnEqualLowHalfPlayedBackSelectsItsProgramEachTime)
{
    const int channel = 2, high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = high + 1;
    const auto highRange = ParameterTable::rangeOf (high);
    host.setParameter (high, ParameterTable::normalise (2, highRange.minimum, highRange.maximum));
    const float heldLow = host.getParameter (low);   // program 1 there: low half 1
    const auto selects257 = [this]
    {
        int n = 0;
        for (const auto& l : readTranscript (transcript))
            n += l.bytes.size() == 10 && l.bytes[0] == 0xF0 && l.bytes[5] == 0x20 && l.bytes[6] == channel
                 && l.bytes[7] == 2 && l.bytes[8] == 1;
        return n;
    };
    for (int round = 1; round <= 3; ++round)
    {
        host.setParameter (low, heldLow);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return selects257() >= round; })) << "round " << round;
    }
    EXPECT_EQ (selects257(), 3);
}

// A program lane plays program 36 (the host writes a half only where it reads back another value,
// as Ardour does); then a program change in the host's own MIDI moves the keyboard to another program
// (Ardour's MIDI track sends its program control's value at a stop). The lane's 36, played again,
// must reach the keyboard: the halves read back what the keyboard plays, not the 36 before.
TEST_F (HostedEvents, ALanesProgramReachesTheKeyboardAgainAfterTheHostsOwnProgramChange)
{
    const int channel = 6, high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = high + 1;
    const auto highRange = ParameterTable::rangeOf (high), lowRange = ParameterTable::rangeOf (low);
    host.setParameter (high, ParameterTable::normalise (0, highRange.minimum, highRange.maximum));
    host.addLane (low, ParameterTable::normalise (36, lowRange.minimum, lowRange.maximum), VstTestHost::LaneMode::play);

    const auto isSelect36 = [] (const Line& l)
    {
        return l.bytes.size() == 10 && l.bytes[0] == 0xF0 && l.bytes[5] == 0x20 && l.bytes[6] == channel
               && l.bytes[7] == 0 && l.bytes[8] == 36;
    };
    const std::vector<uint8_t> programChange { (uint8_t) (0xC0 | channel), 5 };
    std::vector<float> in (480, 0.0f), outL, outR;
    host.process (in, in, outL, outR);
    ASSERT_TRUE (waitForLine (isSelect36));
    host.process (in, in, outL, outR, { { 0, programChange } });
    ASSERT_TRUE (waitForLine ([&] (const Line& l) { return l.bytes == programChange; }));

    host.process (in, in, outL, outR);
    EXPECT_TRUE (testsupport::pumpUntil ([&]
    {
        bool changed = false, selectedAgain = false;
        for (const auto& l : readTranscript (transcript))
        {
            selectedAgain = selectedAgain || (changed && isSelect36 (l));
            changed = changed || l.bytes == programChange;
        }
        return selectedAgain;
    })) << "the lane's program after the host's program change";
}

namespace
{
    // The notes the keyboard got, in order: the clock's own messages go beside.
    std::vector<std::vector<uint8_t>> notesOf (const std::vector<Line>& lines)
    {
        std::vector<std::vector<uint8_t>> notes;
        for (const auto& l : lines)
            if (l.bytes.size() == 3 && (l.bytes[0] & 0xE0) == 0x80)
                notes.push_back (l.bytes);
        return notes;
    }

    // The host's notes of one channel as the keyboard got them, in the order they reached it: how many
    // were struck, ended after they began (with the time between on the keyboard's clock), ended
    // without sounding, and still sound.
    struct NotesOnTheKeyboard
    {
        NotesOnTheKeyboard (const std::vector<Line>& lines, int channel)
        {
            std::array<double, 128> struckAt {};
            std::array<bool, 128> sounding {};
            for (const auto& l : lines)
            {
                if (l.bytes.size() != 3 || (l.bytes[0] & 0x0F) != channel || (l.bytes[0] & 0xE0) != 0x80)
                    continue;
                const auto note = l.bytes[1];
                if ((l.bytes[0] & 0xF0) == 0x90 && l.bytes[2] > 0)
                {
                    ++struck;
                    sounding[note] = true;
                    struckAt[note] = l.ms;
                }
                else if (sounding[note])
                {
                    sounding[note] = false;
                    lengthsMs.push_back (l.ms - struckAt[note]);
                }
                else
                {
                    ++endedUnstruck;
                }
            }
            left = (int) std::count (sounding.begin(), sounding.end(), true);
        }

        int struck = 0, endedUnstruck = 0, left = 0;
        std::vector<double> lengthsMs;
    };
}

// Hosts that hand blocks over faster than they play them: back to back (catching up, or processing
// ahead of time), a period in sub-blocks, an offline bounce in long blocks; blocks longer than the
// host announced, or than a size it announced while resumed, with a disabled output (the plug-in
// takes them in pieces). The keyboard gets every note's end after its start, as far apart as the
// host's samples place them, and none stays on.
TEST_F (HostedEvents, ThruFollowsTheHostsSamplesWhenBlocksComeBackToBack)
{
    using Outputs = VstTestHost::Outputs;
    // announced: 0 when the host announces a longer block size (switching the plug-in off and on
    // around it), -1 when it announces none, else the size it announces while resumed.
    struct Shape { const char* what; int block, firstOn, every, length, notes; bool offline; Outputs outputs; int announced; };
    const Shape shapes[] {
        { "back to back",                    480, 400,  480,   80, 40, false, Outputs::own, 0 },
        { "off 2 ms after the block's end",  480, 479,  480,   97, 40, false, Outputs::own, 0 },
        { "sub-blocks",                      120, 100,  120,   40, 40, false, Outputs::own, 0 },
        { "960 frames after 120 announced while resumed, shared outputs", 960, 100, 120, 40, 40, false, Outputs::shared, 120 },
        { "9,600 frames announced as 120, a null output", 9600, 650, 700, 500, 20, true, Outputs::secondNull, -1 },
        { "offline bounce",                 4096, 700,  700,  500, 64, true, Outputs::own, 0 },
    };
    std::vector<float> outL, outR;
    std::vector<uint8_t> lastOff;
    for (int channel = 0; channel < (int) std::size (shapes); ++channel)
    {
        const auto& shape = shapes[channel];
        if (shape.announced > 0)
            host.dispatch (effSetBlockSize, 0, shape.announced);
        else if (shape.announced == 0 && shape.block > host.blockSize)
        {
            host.suspend();
            host.dispatch (effSetBlockSize, 0, shape.block);
            host.resume();
        }
        host.outputs = shape.outputs;
        host.processLevel = shape.offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;

        std::vector<std::pair<int, std::vector<uint8_t>>> events;   // at samples from the shape's start
        for (int i = 0; i < shape.notes; ++i)
        {
            const int on = shape.firstOn + i * shape.every;
            events.push_back ({ on, { (uint8_t) (0x90 | channel), (uint8_t) (30 + i), 100 } });
            events.push_back ({ on + shape.length, { (uint8_t) (0x80 | channel), (uint8_t) (30 + i), 0 } });
        }
        std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.first < b.first; });
        lastOff = events.back().second;

        const std::vector<float> in ((size_t) shape.block, 0.0f);
        for (int start = 0, next = 0; next < (int) events.size(); start += shape.block)
        {
            std::vector<VstTestHost::MidiEvent> block;
            for (; next < (int) events.size() && events[(size_t) next].first < start + shape.block; ++next)
                block.push_back ({ events[(size_t) next].first - start, events[(size_t) next].second });
            host.process (in, in, outL, outR, block);
        }
        // Each shape's lead on the clock is gone before the next begins: together they would be
        // further ahead than the plug-in follows a host.
        ASSERT_TRUE (waitForLine ([&] (const Line& l) { return l.bytes == lastOff; })) << shape.what;
    }
    host.processLevel = kVstProcessLevelRealtime;
    host.outputs = Outputs::own;

    const auto lines = readTranscript (transcript);
    for (int channel = 0; channel < (int) std::size (shapes); ++channel)
    {
        const auto& shape = shapes[channel];
        const NotesOnTheKeyboard notes (lines, channel);
        EXPECT_EQ (notes.struck, shape.notes) << shape.what;
        EXPECT_EQ (notes.endedUnstruck, 0) << shape.what << ": note-offs before their note-ons";
        EXPECT_EQ (notes.left, 0) << shape.what << ": notes left sounding";
        // As long as the host played it, but for the little blocks ahead of the clock run fast; a
        // block the machine was too slow for starts later, never earlier.
        const double hostMs = shape.length * 1000.0 / host.sampleRate;
        for (const double ms : notes.lengthsMs)
        {
            EXPECT_GE (ms, hostMs * (1.0 - 2 * BlockTimeline::catchUp) - 0.01) << shape.what << ": a note as long as the host played it";
            EXPECT_LT (ms, hostMs + 50.0) << shape.what << ": a note as long as the host played it";
        }
    }
}

// An offline bounce with a program lane: the host writes a program's low half before a block and
// plays a note in it, six times, 300 ms apart, handing its blocks over as fast as it makes them
// (far ahead of the clock). The keyboard gets the selects and the notes in the host's order: each
// note arrives on the program the host picked before it, never on one picked after it.
TEST_F (HostedEvents, ABouncesProgramSelectsKeepTheirPlaceAmongItsNotes)
{
    const int channel = 5, high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = high + 1;
    const auto highRange = ParameterTable::rangeOf (high), lowRange = ParameterTable::rangeOf (low);
    host.setParameter (high, ParameterTable::normalise (0, highRange.minimum, highRange.maximum));
    host.processLevel = kVstProcessLevelOffline;

    constexpr int picks = 6, blocksApart = 30, firstProgram = 10, firstNote = 40;
    const std::vector<float> in ((size_t) host.blockSize, 0.0f);
    std::vector<float> outL, outR;
    for (int block = 0; block < picks * blocksApart; ++block)
    {
        const int pick = block / blocksApart, within = block % blocksApart;
        const auto note = (uint8_t) (firstNote + pick);
        std::vector<VstTestHost::MidiEvent> events;
        if (within == 0)
        {
            host.setParameter (low, ParameterTable::normalise (firstProgram + pick, lowRange.minimum, lowRange.maximum));
            events.push_back ({ host.blockSize / 2, { (uint8_t) (0x90 | channel), note, 100 } });
        }
        if (within == 5)
            events.push_back ({ 0, { (uint8_t) (0x80 | channel), note, 0 } });
        host.process (in, in, outL, outR, events);
    }
    host.processLevel = kVstProcessLevelRealtime;
    const std::vector<uint8_t> lastOff { (uint8_t) (0x80 | channel), (uint8_t) (firstNote + picks - 1), 0 };
    ASSERT_TRUE (waitForLine ([&] (const Line& l) { return l.bytes == lastOff; }));

    // The program each note arrived on: the select the keyboard got last before it.
    std::vector<int> heldAtNote;
    int held = -1;
    for (const auto& l : readTranscript (transcript))
    {
        if (l.bytes.size() == 10 && l.bytes[0] == 0xF0 && l.bytes[5] == 0x20 && l.bytes[6] == channel)
            held = l.bytes[7] * 128 + l.bytes[8];
        else if (l.bytes.size() == 3 && l.bytes[0] == (0x90 | channel) && l.bytes[2] != 0)
            heldAtNote.push_back (held);
    }
    std::vector<int> picked;
    for (int pick = 0; pick < picks; ++pick)
        picked.push_back (firstProgram + pick);
    EXPECT_EQ (heldAtNote, picked);
}

// The host suspends the plug-in (a mixer strip's switch) or closes it (removing it, closing the
// project) while notes it played through still sound: the keyboard gets their ends, also of notes
// whose start the host handed over ahead of time.
TEST_F (HostedEvents, NotesStillSoundingEndWhenTheHostSuspendsOrClosesThePlugIn)
{
    std::vector<float> in (480, 0.0f), outL, outR;
    const auto play = [&] (int channel)
    {
        const auto on = [channel] (int note) { return std::vector<uint8_t> { (uint8_t) (0x90 | channel), (uint8_t) note, 100 }; };
        const auto off = [channel] (int note) { return std::vector<uint8_t> { (uint8_t) (0x80 | channel), (uint8_t) note, 0 }; };
        // Three notes held, one played and ended; the last held one struck blocks ahead of the rest.
        host.process (in, in, outL, outR, { { 10, on (60) }, { 20, on (64) }, { 30, on (72) }, { 400, off (72) } });
        for (int b = 0; b < 10; ++b)
            host.process (in, in, outL, outR);
        host.process (in, in, outL, outR, { { 470, on (67) } });
    };
    const auto endedOnTheKeyboard = [&] (int channel)
    {
        return waitForLine ([channel] (const Line& l) { return l.bytes == std::vector<uint8_t> { (uint8_t) (0x80 | channel), 67, 0 }; });
    };

    play (4);
    host.suspend();
    EXPECT_TRUE (endedOnTheKeyboard (4)) << "suspended";
    host.resume();
    play (5);
    host.close();
    EXPECT_TRUE (endedOnTheKeyboard (5)) << "closed";

    // Suspended, everything still goes; closing drops what was stamped for later (the last note's
    // start here), but never the end of a note.
    const auto lines = readTranscript (transcript);
    const NotesOnTheKeyboard suspended (lines, 4), closed (lines, 5);
    EXPECT_EQ (suspended.struck, 4);
    EXPECT_EQ (suspended.lengthsMs.size(), 4u) << "each note ended once";
    EXPECT_EQ (suspended.endedUnstruck, 0);
    EXPECT_EQ (suspended.left, 0);
    EXPECT_GE (closed.struck, 3);
    EXPECT_EQ (closed.lengthsMs.size(), (size_t) closed.struck) << "each note ended once";
    EXPECT_EQ (closed.left, 0);
}

// Bypassed (the host's own bypass opcode), the plug-in hands the host its events back and plays
// nothing new, but a note it started before still ends on the keyboard when the host ends it.
TEST_F (HostedEvents, BypassedNothingNewPlaysYetASoundingNoteStillEnds)
{
    std::vector<float> in (480, 0.0f), outL, outR;
    host.process (in, in, outL, outR, { { 0, { 0x90, 60, 100 } } });
    ASSERT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x90, 60, 100 }; }));

    EXPECT_EQ (host.dispatch (VstNumbers::effSetBypass, 0, 1), 1);
    host.takeMidiOut();
    host.process (in, in, outL, outR, { { 3, { 0x90, 62, 100 } }, { 5, { 0x80, 60, 0 } } });
    EXPECT_EQ (host.takeMidiOut().size(), 2u) << "the events handed back";
    ASSERT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x80, 60, 0 }; }));
    host.dispatch (VstNumbers::effSetBypass, 0, 0);
    host.process (in, in, outL, outR, { { 0, { 0x90, 64, 100 } } });
    ASSERT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x90, 64, 100 }; }));

    EXPECT_EQ (notesOf (readTranscript (transcript)),
               (std::vector<std::vector<uint8_t>> { { 0x90, 60, 100 }, { 0x80, 60, 0 }, { 0x90, 64, 100 } }));
}

// A host that asks for double precision is told yes exactly when the plug-in says it processes
// doubles, and its double blocks carry its notes to the keyboard as float blocks do.
TEST_F (HostedEvents, DoublePrecisionIsOfferedAsAnsweredAndItsBlocksCarryTheHostsNotes)
{
    host.suspend();
    const bool offered = (host.effect()->flags & effFlagsCanDoubleReplacing) != 0;
    EXPECT_EQ (host.dispatch (effSetProcessPrecision, 0, kVstProcessPrecision64) != 0, offered);
    host.resume();
    ASSERT_TRUE (offered);

    host.doublePrecision = true;
    std::vector<float> in (480, 0.25f), outL, outR;
    std::vector<VstTestHost::MidiEvent> notes;
    for (int i = 0; i < 8; ++i)
    {
        notes.push_back ({ 2 * i, { 0x90, (uint8_t) (48 + i), 100 } });
        notes.push_back ({ 2 * i + 1, { 0x80, (uint8_t) (48 + i), 0 } });
    }
    host.process (in, in, outL, outR, notes);
    EXPECT_EQ (outL, in);
    ASSERT_TRUE (waitForLine ([] (const Line& l) { return l.bytes == std::vector<uint8_t> { 0x80, 55, 0 }; }));
    std::vector<std::vector<uint8_t>> expected;
    for (const auto& n : notes)
        expected.push_back (n.bytes);
    EXPECT_EQ (notesOf (readTranscript (transcript)), expected);
}
