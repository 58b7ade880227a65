#include <gtest/gtest.h>

#include "emulator/EmulatedKeyboard.h"
#include "emulator/VirtualMidiDevices.h"
#include "link/MillisecondClock.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "store/PortFile.h"
#include "store/SettingsFile.h"
#include "store/SafeWrite.h"
#include "support/TestFolders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // A send clock that stands still until the test moves it: the 32-bit millisecond counter is the
    // high-resolution one cut to 32 bits, as the system's wraps after 2^32 ms.
    struct SettableClock : MillisecondClock
    {
        explicit SettableClock (double start) : hiRes (start) {}
        juce::uint32 millisecondCounter() override  { return (juce::uint32) (uint64_t) hiRes.load(); }
        double millisecondCounterHiRes() override   { return hiRes.load(); }
        std::atomic<double> hiRes;
    };

    // A data folder whose port file names the given port for both directions, with host thru on and
    // the given output delay at 48 kHz.
    void prepareFolder (const DataFolder& folder, const juce::String& port, int delayAt48k)
    {
        auto settings = SettingsFile::makeDefaultSettings();
        settings.set (8, "1");
        settings.set (10, "333");
        settings.set (12, juce::String (delayAt48k));
        ASSERT_TRUE (SettingsFile::writeSettingsText (SettingsFile::joinSettingsText (settings), folder.settingsFile()));
        ASSERT_TRUE (SafeWrite::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), folder.portFile()));
    }

    void prepare (OmbrelAudioProcessor& processor)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 480);
        processor.prepareToPlay (48000.0, 480);
    }
}

// Host thru after 2^32 ms of uptime: the 32-bit millisecond counter has wrapped, the high-resolution
// one has not. Thru is stamped and scheduled on the one clock, so it still waits for its delay.
TEST (HostMidiTiming, ThruKeepsItsOutputDelayAcrossTheMillisecondCounterWrap)
{
    const double start = 4294967296.0 + 1000.0;   // 2^32 ms and one second: the 32-bit counter reads 1000
    SettableClock clock (start);
    ASSERT_EQ (clock.millisecondCounter(), 1000u);

    VirtualMidiDevices devices;
    const auto out = devices.addOutput ("Keys");
    devices.addInput ("Keys");
    testsupport::TempFolder home;
    prepareFolder (home.folder(), "Keys", 200);

    OmbrelAudioProcessor processor { home.folder(), devices, clock };
    prepare (processor);
    auto& ports = processor.getController().getConnection().getPorts();
    ASSERT_TRUE (ports.isOutputOpen());
    ASSERT_EQ (processor.getController().getOutputDelay (1), 200);

    // A note at sample 48 of the block: 1 ms in, plus the 200 ms delay.
    juce::AudioBuffer<float> audio (2, 480);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 48);
    processor.processBlock (audio, midi);

    // Something sent now goes out at once; the thru note stays until the clock reaches its time.
    ASSERT_TRUE (ports.sendNoteOn (0, 70, 1));
    ASSERT_TRUE (devices.waitForDelivered (out, 1, 10000));
    auto delivered = devices.delivered (out);
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].bytes, (std::vector<uint8_t> { 0x90, 70, 1 }));
    EXPECT_EQ (delivered[0].stampMs, start);
    EXPECT_EQ (ports.numWaitingForWire(), 1u) << "the thru note waits for its delay";

    clock.hiRes = start + 201.0;
    ASSERT_TRUE (devices.waitForDelivered (out, 2, 10000));
    delivered = devices.delivered (out);
    ASSERT_EQ (delivered.size(), 2u);
    EXPECT_EQ (delivered[1].bytes, (std::vector<uint8_t> { 0x90, 60, 100 }));
    EXPECT_EQ (delivered[1].stampMs, start + 200.0 + 1.0);
}

// Host automation faster than a 31,250-baud cable: a newer value for a target whose value still
// waits takes its place, so the wait stays bounded, the keyboard ends at the host's last values, and
// closing the port does not wait for a backlog.
TEST (HostMidiTiming, AutomationFloodOverTheCableStaysBoundedAndEndsAtTheLastValues)
{
    VirtualMidiDevices devices;
    devices.setWireSpeed (VirtualMidiDevices::midiCableMsPerByte);
    EmulatedKeyboard keyboard (devices, "Keys");
    testsupport::TempFolder home;
    prepareFolder (home.folder(), "Keys", 0);

    OmbrelAudioProcessor processor { home.folder(), devices, MillisecondClock::system() };
    auto& ports = processor.getController().getConnection().getPorts();
    ASSERT_TRUE (ports.isOutputOpen());
    const auto& table = processor.getController().getParameterTable();

    // A plain controller (channel 3, controller 7) and an address sequence (channel 1's level),
    // 2,000 changes a second each, with notes between them, which are never merged.
    const int controller = ParameterTable::controllerIndex (2, 7);
    const int level = ParameterTable::rowIndex (0, ParameterTable::rowLevel);
    const auto flood = [&] (int changes, size_t& mostWaiting)
    {
        const auto started = std::chrono::steady_clock::now();
        float x = 0.0f;
        for (int i = 0; i < changes; ++i)
        {
            x = (float) ((i * 37) % 128) / 127.0f;
            processor.setParameter (controller, x);
            processor.setParameter (level, 1.0f - x);
            if (i % 100 == 0)
                ports.sendNoteOn (0, 60 + (i / 100) % 12, 1);
            mostWaiting = std::max (mostWaiting, ports.numWaitingForWire());
            std::this_thread::sleep_until (started + std::chrono::microseconds (500 * (i + 1)));
        }
        return x;
    };

    size_t mostWaiting = 0;
    const float last = flood (2000, mostWaiting);   // one second
    const int lastController = table.rawFromNormalised (controller, last);
    const int lastLevel = table.rawFromNormalised (level, 1.0f - last);

    // At most a value per target and the notes behind them wait; without merging it would be
    // about a thousand messages after this second.
    EXPECT_LE (mostWaiting, 40u);
    ASSERT_TRUE (keyboard.received().waitUntil ([&] (const std::vector<ReceivedMidi>& log)
    {
        int cc = -1, lv = -1000;
        for (const auto& m : log)
            if (m.kind == ReceivedMidi::Kind::controller && m.channel == 2 && m.data1 == 7)
                cc = m.data2;
        const auto sequences = ReceivedMidiLog::addressSequencesIn (log);
        for (const auto& s : sequences)
            if (s.channel == 0 && s.a1 == 1 && s.a2 == 0 && s.a3 == 1 && s.a4 == 0 && s.a5 == 20)
                lv = s.value;
        return cc == lastController && lv == lastLevel;
    }, 10000)) << "the keyboard ends at the host's last values";
    EXPECT_TRUE (keyboard.received().waitForCount (ReceivedMidi::Kind::noteOn, 20, 10000)) << "every note arrives";
    EXPECT_EQ (ports.getNumDropped(), 0u);

    // Closing in the middle of a flood waits for at most a few messages on the wire, where a
    // backlog would hold it for seconds. How long it takes on an idle machine (well under 200 ms) is
    // the flood benchmark's close_ms; a loaded machine adds its own delays, which the bound allows.
    flood (1000, mostWaiting);
    const auto closing = std::chrono::steady_clock::now();
    ports.closeDevice (MIDI_PORTS_Control::Side::output, ports.getOutputIndex());
    const auto closeMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - closing).count();
    EXPECT_LT (closeMs, 1000.0);
    EXPECT_FALSE (ports.isOutputOpen());
}

// The host's blocks thru to a keyboard whose output has stalled: notes struck, then floods, block
// after block, until the send queue holds all it can, then every note released (three times over,
// the repeats ending nothing). The floods are of controllers, or of note-offs for notes that never
// sounded, which end nothing either and so never take the room kept for what ends a sound. Each note
// the keyboard got still ends there, after it began, once the output moves again; of the rest, what
// did not reach the keyboard is counted.
TEST (HostMidiTiming, AStalledOutputStillGetsTheEndOfEveryNoteItGot)
{
    struct Case { const char* what; int struckChannels; uint8_t floodStatus; };
    const Case cases[] {
        { "a flood of controllers", 16, 0xB0 },
        { "a flood of note-offs that end nothing", 8, 0x88 },
    };
    for (const auto& c : cases)
    {
        VirtualMidiDevices devices;
        const auto out = devices.addOutput ("Keys");
        devices.addInput ("Keys");
        testsupport::TempFolder home;
        prepareFolder (home.folder(), "Keys", 0);
        OmbrelAudioProcessor processor { home.folder(), devices, MillisecondClock::system() };
        prepare (processor);
        ASSERT_TRUE (processor.getController().getConnection().getPorts().isOutputOpen());

        juce::AudioBuffer<float> audio (2, 480);
        juce::MidiBuffer midi;
        auto& inbox = processor.getHostEvents();
        int sent = 0;
        const auto block = [&] (auto&& eachEvent)
        {
            eachEvent ([&] (int position, std::initializer_list<uint8_t> bytes)
            {
                ASSERT_TRUE (inbox.add (position, std::data (bytes), (int) bytes.size()));
                ++sent;
            });
            audio.clear();
            processor.processBlock (audio, midi);
        };

        const int keys = c.struckChannels * 128;
        auto stall = devices.holdDelivery (out);
        block ([keys] (auto add)
        {
            for (int key = 0; key < keys; ++key)
                add (0, { (uint8_t) (0x90 | key / 128), (uint8_t) (key % 128), 100 });
        });
        for (int flood = 0; flood < 20; ++flood)
            block ([&c] (auto add)
            {
                for (int i = 0; i < 20000; ++i)
                {
                    if (c.floodStatus == 0xB0)
                        add (i / 42, { 0xB0, 1, (uint8_t) (i % 128) });
                    else   // channels 9 to 16, whose notes never sound
                        add (i / 42, { (uint8_t) (c.floodStatus | ((i >> 7) & 7)), (uint8_t) (i % 128), 0 });
                }
            });
        block ([keys] (auto add)
        {
            for (int pass = 0; pass < 3; ++pass)
                for (int key = 0; key < keys; ++key)
                    add (400 + pass, { (uint8_t) (0x80 | key / 128), (uint8_t) (key % 128), 0 });
        });
        stall.unlock();

        const auto dropped = processor.getNumDroppedHostEvents();
        EXPECT_GT (dropped, 0u) << c.what;
        EXPECT_TRUE (devices.waitForDelivered (out, (size_t) sent - dropped, 20000)) << c.what;
        auto delivered = devices.delivered (out);
        delivered.erase (std::remove_if (delivered.begin(), delivered.end(), [] (auto& d) { return d.bytes[0] >= 0xF0; }),
                         delivered.end());
        EXPECT_EQ (delivered.size(), (size_t) sent - dropped) << c.what << ": all that was not counted dropped reaches the keyboard";

        std::vector<int> struck (16 * 128, 0), ended (16 * 128, 0);
        for (const auto& d : delivered)
        {
            if (d.bytes.size() != 3 || (d.bytes[0] & 0xE0) != 0x80)
                continue;
            const int key = (d.bytes[0] & 0x0F) * 128 + d.bytes[1];
            if ((d.bytes[0] & 0xF0) == 0x90)
                struck[(size_t) key] += ended[(size_t) key] == 0 ? 1 : 100;   // struck after it ended: wrong
            else
                ended[(size_t) key] += struck[(size_t) key] > 0 ? 1 : 0;
        }
        EXPECT_EQ (std::count (struck.begin(), struck.begin() + keys, 1), keys) << c.what << ": every note struck once, before it ends";
        EXPECT_EQ (std::count (ended.begin(), ended.begin() + keys, 0), 0) << c.what << ": a note left sounding";
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
