/*
 * Drives OmbrelAudioProcessor against the emulated keyboard over its MIDI ports. The fixture turns
 * the emulator on by environment variable, clears the keyboard's log and writes a port file naming
 * the keyboard's port for input and output, so each processor built on that folder opens those
 * ports. Host-side MIDI goes in through processBlock and keyboard-side MIDI through keyboard->send
 * or sendBytes. Results are checked against the keyboard's received log, the controller's tap,
 * event queue and tables, the block's MIDI out, or a reference MidiClockGenerator fed the same
 * transports. Arrivals from other threads are awaited with waitForCount, waitUntil, pumpUntil or
 * pumpFor before anything is compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "link/LifecycleTrace.h"
#include "link/MidiClockGenerator.h"
#include "store/PortFile.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "link/SysexAssembler.h"
#include "plugin/PluginMidiDevices.h"
#include "emulator/EmulatorDevices.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "emulator/EmulatedKeyboard.h"

namespace
{
    // A processor as a host would build it, with the emulated keyboard among the devices and its
    // port pair saved as the chosen ports.
    struct ProcessorWithKeyboard : testing::Test
    {
        ProcessorWithKeyboard()
        {
            // The variable is set before PluginMidiDevices::get() runs and the keyboard is fetched
            // after it; the log is cleared so that each test counts only what its own processor
            // sends.
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
            PluginMidiDevices::get();
            keyboard = EmulatorDevices::keyboard();
            keyboard->received().clear();

            const juce::String name (EmulatedKeyboard::defaultPortName);
            // Input and output both name the keyboard's port and the third entry is "NONE"; every
            // processor the tests build on home.folder() reads this file when it is constructed.
            SafeWrite::writeBlockToFile (PortFile::encode ({ name, name, "NONE" }), home.folder().portFile());
        }

        // Unset again so the test without this fixture, and any later test, choose their own
        // emulator setting.
        ~ProcessorWithKeyboard() override { unsetenv (PluginMidiDevices::emulatorVariable); }

        // As a host starts playing: 48 kHz, blocks of 256.
        static void prepare (OmbrelAudioProcessor& processor)
        {
            // Both calls use the same rate and size, so the 256-sample buffers the tests pass
            // match what the processor was prepared for.
            processor.setRateAndBufferSizeDetails (48000.0, 256);
            processor.prepareToPlay (48000.0, 256);
        }

        // Copies the raw bytes of each logged message in log order, so whole sequences can be
        // compared with EXPECT_EQ.
        std::vector<std::vector<uint8_t>> receivedBytes() const
        {
            std::vector<std::vector<uint8_t>> got;
            for (auto& m : keyboard->received().all())
                got.push_back (m.bytes);
            return got;
        }

        testsupport::TempFolder home;
        EmulatedKeyboard* keyboard = nullptr;
    };
}

TEST_F (ProcessorWithKeyboard, OpensTheSavedPortsAndTheIdentityReplyComesBackOnTheInputThread)
{
    OmbrelAudioProcessor processor { home.folder() };
    auto& controller = processor.getController();
    ASSERT_TRUE (controller.getConnection().getPorts().isInputOpen());
    ASSERT_TRUE (controller.getConnection().getPorts().isOutputOpen());
    // Start-up only opens the ports; the identity request below must be the first and only thing
    // the keyboard logs.
    EXPECT_EQ (keyboard->received().size(), 0u) << "nothing is sent during start-up";

    std::mutex lock;
    std::vector<uint8_t> reply;
    juce::Thread::ThreadID replyThread = nullptr;
    // The tap runs on the MIDI input thread, so both reply and replyThread are written under the
    // lock that the pump lambda also takes.
    controller.setIncomingMidiTap ([&] (const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> sl (lock);
        reply.assign (m.getRawData(), m.getRawData() + m.getRawDataSize());
        replyThread = juce::Thread::getCurrentThreadId();
    });

    // pollKeyboard sends the identity request that the keyboard's log shows below; its answer
    // comes back through the input port and the tap.
    controller.getConnection().pollKeyboard();

    ASSERT_TRUE (keyboard->received().waitForCount (ReceivedMidi::Kind::identityRequest, 1, 10000));
    EXPECT_EQ (keyboard->received().all().front().bytes, (std::vector<uint8_t> { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }));

    ASSERT_TRUE (testsupport::pumpUntil ([&] { const std::lock_guard<std::mutex> sl (lock); return ! reply.empty(); }));
    // The tap captures lock and reply, which are declared after processor and so destroyed before
    // it; clearing the tap first keeps a late message from touching them.
    controller.setIncomingMidiTap (nullptr);
    EXPECT_EQ (reply, (std::vector<uint8_t> { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x46, 0x00, 0x01, 0x00,
                                              0x01, 0x00, 0x00, 0x00, 0xF7 }));
    // Compared with the test thread's id, which is the one pumping the message loop, so a reply
    // delivered there would fail.
    EXPECT_NE (replyThread, juce::Thread::getCurrentThreadId()) << "delivered on the MIDI input thread";
}

TEST_F (ProcessorWithKeyboard, HostMidiGoesThruToTheKeyboardExceptFilteredControllers)
{
    // Of the controllers only bank select (0, 32) and the modulation wheel (1) go thru; every other
    // controller, channel mode messages included, stays with the host. Other messages all go thru.
    struct Case { const char* what; juce::MidiMessage message; bool passes; };
    // Seven of the twelve cases pass: three controllers (0, 1, 32) and the four non-controller
    // messages.
    const Case cases[] = {
        { "bank select MSB",     juce::MidiMessage::controllerEvent (2, 0, 3),     true  },
        { "modulation wheel",    juce::MidiMessage::controllerEvent (2, 1, 64),    true  },
        { "bank select LSB",     juce::MidiMessage::controllerEvent (2, 32, 5),    true  },
        { "volume",              juce::MidiMessage::controllerEvent (2, 7, 100),   false },
        { "sustain",             juce::MidiMessage::controllerEvent (2, 64, 127),  false },
        { "all sound off",       juce::MidiMessage::controllerEvent (2, 120, 0),   false },
        { "reset controllers",   juce::MidiMessage::controllerEvent (2, 121, 0),   false },
        { "all notes off",       juce::MidiMessage::controllerEvent (2, 123, 0),   false },
        { "note on",             juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), true },
        { "program change",      juce::MidiMessage::programChange (2, 5),          true  },
        { "pitch bend",          juce::MidiMessage::pitchWheel (2, 0x2345),        true  },
        { "channel pressure",    juce::MidiMessage::channelPressureChange (2, 40), true  },
    };

    OmbrelAudioProcessor processor { home.folder() };
    prepare (processor);
    // Only host-to-port thru is switched on, so nothing from the keyboard comes back into this
    // test's block.
    processor.getController().setThruHostToPort (true);

    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    std::vector<std::vector<uint8_t>> expected;
    int position = 0;
    for (const auto& c : cases)
    {
        // The static filter is checked on its own for each case before the same message goes
        // through processBlock.
        EXPECT_EQ (OmbrelAudioProcessor::passesHostThruFilter (c.message.getRawData(), c.message.getRawDataSize()), c.passes) << c.what;
        midi.addEvent (c.message, position);
        // Events sit 10 samples apart (0 to 110 within the 256-sample block), so their order in
        // the buffer is fixed and matches the order of expected.
        position += 10;
        if (c.passes)
            expected.emplace_back (c.message.getRawData(), c.message.getRawData() + c.message.getRawDataSize());
    }
    processor.processBlock (audio, midi);

    // Everything that passes arrives, in order. The last case passes, so once it is there any
    // blocked message that had gone out before it would be there too.
    ASSERT_TRUE (cases[std::size (cases) - 1].passes);
    // Waits until at least the 7 expected messages are logged; extra messages would make the
    // equality below fail.
    ASSERT_TRUE (keyboard->received().waitUntil ([&] (const auto& log) { return log.size() >= expected.size(); }, 10000));
    EXPECT_EQ (receivedBytes(), expected);
}

TEST_F (ProcessorWithKeyboard, KeyboardMessagesReachTheHostThroughThruAndTheBlock)
{
    OmbrelAudioProcessor processor { home.folder() };
    prepare (processor);
    auto& controller = processor.getController();
    // Port-to-host thru is on, so keyboard messages that pass are queued for the next block's MIDI
    // out.
    controller.setThruPortToHost (true);

    std::atomic<int> arrived { 0 };
    controller.setIncomingMidiTap ([&] (const juce::MidiMessage&) { ++arrived; });

    using M = juce::MidiMessage;
    const std::vector<M> sent {
        M::noteOn (1, 60, (juce::uint8) 90), M::noteOn (1, 60, (juce::uint8) 0), M::noteOff (1, 61, (juce::uint8) 0),
        M::programChange (3, 7), M::controllerEvent (1, 0, 1), M::controllerEvent (1, 1, 64),
        M::controllerEvent (1, 32, 2), M::controllerEvent (1, 7, 100), M::controllerEvent (1, 123, 0),
        M::pitchWheel (1, 9000), M::channelPressureChange (1, 20), M::midiClock(),
    };
    for (const auto& m : sent)
        keyboard->send (m);
    // The tap counts all 12 messages, including those the thru later drops, so this waits until
    // the input thread has taken every one.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return arrived.load() == (int) sent.size(); }));
    // arrived is declared after processor; the tap is cleared before it can outlive it, and set
    // again below only for the paused part.
    controller.setIncomingMidiTap (nullptr);

    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);

    std::vector<std::vector<uint8_t>> toHost;
    for (const auto m : midi)
        toHost.emplace_back (m.data, m.data + m.numBytes);
    // Of the 12 sent, only notes (velocity 0 included), the program change and controllers 0, 1
    // and 32 reach the host; volume, all notes off, pitch bend, channel pressure and the clock
    // byte do not.
    EXPECT_EQ (toHost, (std::vector<std::vector<uint8_t>> {
        { 0x90, 60, 90 }, { 0x90, 60, 0 }, { 0x80, 61, 0 }, { 0xC2, 7 }, { 0xB0, 0, 1 }, { 0xB0, 1, 64 }, { 0xB0, 32, 2 } }));

    // Paused after a mode switch, nothing of the keyboard's gets through.
    controller.pauseInput (60000);
    // Sent while input is paused for 60 s, so the 100 ms pump below lets it arrive and the block
    // must still stay empty.
    keyboard->send (M::noteOn (1, 62, (juce::uint8) 90));
    controller.setIncomingMidiTap ([&] (const juce::MidiMessage&) { ++arrived; });
    testsupport::pumpFor (100);
    midi.clear();
    processor.processBlock (audio, midi);
    EXPECT_TRUE (midi.isEmpty());
    controller.setIncomingMidiTap (nullptr);
    controller.timerCallback();
}

TEST_F (ProcessorWithKeyboard, BrokenChannelMessagesAreDroppedWhereTheyEnter)
{
    OmbrelAudioProcessor processor { home.folder() };
    prepare (processor);
    auto& controller = processor.getController();
    controller.setThruPortToHost (true);
    controller.setThruHostToPort (true);

    // Data bytes of 0x80 and up (note 0x8F would index past the 128-entry note table), and messages
    // shorter than their status needs; each is followed by one sound note that must come through.
    const std::vector<std::vector<uint8_t>> broken {
        { 0x90, 0x8F, 0x40 }, { 0x80, 0xFF, 0x00 }, { 0x90, 0x3C, 0xC0 }, { 0xB0, 0x87, 0x10 },
        { 0xB0, 0x20, 0x90 }, { 0xC0, 0x85 },       { 0xE0, 0x00, 0x80 }, { 0xA0, 0x90, 0x10 },
        { 0x90 },             { 0x90, 0x3C },       { 0xB0, 0x07 },       { 0xC0 },  { 0xE0, 0x10 },
    };
    const std::vector<uint8_t> sound { 0x91, 0x3D, 0x50 };
    using Bytes = std::vector<std::vector<uint8_t>>;

    // From the keyboard: only the sound note reaches the table, the editor's events and the host.
    std::atomic<int> arrived { 0 };
    controller.setIncomingMidiTap ([&] (const juce::MidiMessage&) { ++arrived; });
    // Empties whatever events start-up queued, so the drains below see only what this test sends.
    controller.drainMidiEvents();
    for (const auto& b : broken)
        keyboard->sendBytes (b);
    keyboard->sendBytes (sound);
    // The tap sees malformed messages too, so this waits for 14 arrivals: the 13 broken ones plus
    // the sound note.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return arrived.load() == (int) broken.size() + 1; }));
    controller.setIncomingMidiTap (nullptr);

    // The tap sees a message before it is handled: the sound's event, posted last, says that the
    // input thread is done with everything before it.
    const auto soundEvent = MidiEventCode::pack (MidiEventCode::KIND_NOTE_ON, 1, 0x3D, 0x50);
    std::vector<uint32_t> fromKeyboard, drained;
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        // Events can arrive over several drains, so each drain is appended until the sound's event
        // shows up; anything broken that got through would sit before it.
        controller.drainMidiEventsInto (drained);
        fromKeyboard.insert (fromKeyboard.end(), drained.begin(), drained.end());
        return std::find (fromKeyboard.begin(), fromKeyboard.end(), soundEvent) != fromKeyboard.end();
    }));
    EXPECT_EQ (fromKeyboard, (std::vector<uint32_t> { soundEvent }));
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (controller.getNoteTable()[(size_t) n].load(), n == 0x3D ? 1 : 0) << n;
    // A sum of 0 per channel means neither the broken bank select LSB { 0xB0, 0x20, 0x90 } nor the
    // broken program change { 0xC0, 0x85 } reached the link's tables.
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ (controller.getParameterLink().getDeviceBankSelect (ch) + controller.getParameterLink().getDeviceProgram (ch), 0);

    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    Bytes toHost;
    for (const auto m : midi)
        toHost.emplace_back (m.data, m.data + m.numBytes);
    EXPECT_EQ (toHost, Bytes { sound });

    // From the host: the same bytes neither reach the keyboard nor the controller's tables.
    controller.setThruPortToHost (false);
    // Cleared so the note table below reflects only the host-side sound note, not the one left by
    // the keyboard-side part.
    controller.clearNoteTable();
    midi.clear();
    for (const auto& b : broken)
        midi.addEvent (b.data(), (int) b.size(), 0);
    // The broken messages sit at sample 0 and the sound at sample 1, so the sound is handled after
    // all of them.
    midi.addEvent (sound.data(), (int) sound.size(), 1);
    processor.processBlock (audio, midi);

    ASSERT_TRUE (keyboard->received().waitUntil ([] (const auto& log) { return ! log.empty(); }, 10000));
    // The wait ends at the first logged message; the extra 50 ms gives any broken message sent
    // after the sound time to show up in the log.
    testsupport::pumpFor (50);
    EXPECT_EQ (receivedBytes(), Bytes { sound });
    EXPECT_EQ (controller.drainMidiEvents(), (std::vector<uint32_t> { MidiEventCode::pack (0x90, 1, 0x3D, 0x50) }));
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (controller.getNoteTable()[(size_t) n].load(), n == 0x3D ? 1 : 0) << n;
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ (controller.getHostProgramRows().bankSelectLsb[(size_t) ch].load() + controller.getHostProgramRows().program[(size_t) ch].load(), 0);
}

TEST_F (ProcessorWithKeyboard, TransportValuesNoHostCanMeanSendNothingToTheKeyboard)
{
    struct PlayHead : juce::AudioPlayHead
    {
        // Returns whatever info holds at that moment, so the test changes the transport between
        // blocks by assigning head.info.
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } head;
    auto transport = [] (double bpm, double ppq)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    };

    OmbrelAudioProcessor processor { home.folder() };
    prepare (processor);
    processor.getController().setClockOn (true);
    processor.setPlayHead (&head);
    juce::AudioBuffer<float> audio (2, 256);
    auto block = [&]
    {
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
    };

    // The first block clocks the transport before any was read; then each garbage transport for two
    // blocks (the clock runs on the previous block's transport), then a sound one.
    const double nan = std::nan ("");
    // Read in the first block, which still clocks the default transport; the second block runs on
    // this stopped one.
    head.info = transport (120.0, 0.0);
    head.info.setIsPlaying (false);
    block();
    // Ten garbage blocks, two per value: the first of each pair runs on the transport read before
    // it and the second on the garbage itself, and the assertion below expects all of these to
    // send nothing.
    for (auto garbage : { transport (1e-300, 4.0), transport (1e300, 4.0), transport (120.0, nan),
                          transport (120.0, HUGE_VAL), transport (120.0, -1e300) })
    {
        head.info = garbage;
        block();
        block();
    }
    // The first of these three blocks runs on the last garbage value; only the next two run on
    // this transport, matching the two playing entries of the reference.
    head.info = transport (120.0, 4.0);
    block();
    block();
    block();

    // What the same blocks give without the garbage in between.
    HostTransport stopped, playing;
    playing.isPlaying = true;
    playing.ppqPosition = 4.0;
    MidiClockGenerator reference;
    std::vector<std::vector<uint8_t>> expected;
    // Four blocks of the reference, default then stopped then playing twice, stand for the 14
    // processed blocks once the garbage blocks give nothing.
    for (const auto& t : { HostTransport(), stopped, playing, playing })
    {
        juce::MidiBuffer out;
        reference.processBlock (t, out, 256, 48000.0);
        for (const auto m : out)
            expected.emplace_back (m.data, m.data + m.numBytes);
    }
    // More than three messages means the reference sent clock bytes, so the comparison below is
    // not between two empty or near-empty logs.
    ASSERT_GT (expected.size(), 3u);

    ASSERT_TRUE (keyboard->received().waitUntil ([&] (const auto& log) { return log.size() >= expected.size(); }, 10000));
    // Lets any message that the garbage blocks wrongly sent arrive, so it shows up as a
    // difference.
    testsupport::pumpFor (50);
    const auto got = receivedBytes();
    EXPECT_EQ (got, expected);
    // Detaches the play head before the processor is destroyed at the end of the test.
    processor.setPlayHead (nullptr);
}

// A host that offers no play head, or takes it away: the clock runs on the default transport (120
// beats per minute, stopped), so a transport that played before stops on the keyboard.
TEST_F (ProcessorWithKeyboard, WithoutAPlayHeadTheClockRunsOnTheDefaultTransport)
{
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } head;
    head.info.setBpm (90.0);
    head.info.setPpqPosition (8.0);
    head.info.setIsPlaying (true);

    OmbrelAudioProcessor processor { home.folder() };
    prepare (processor);
    processor.getController().setClockOn (true);
    juce::AudioBuffer<float> audio (2, 256);
    auto block = [&]
    {
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
    };
    // Blocks 1 and 2 read this head; with the clock a block behind, they run on the default
    // transport and then on the playing one.
    processor.setPlayHead (&head);
    block();
    block();
    // Block 3 still runs on the playing transport read in block 2, and block 4 runs on the default
    // one, giving the reference order below.
    processor.setPlayHead (nullptr);
    block();
    block();

    HostTransport playing;
    playing.bpm = 90.0;
    playing.ppqPosition = 8.0;
    playing.isPlaying = true;
    MidiClockGenerator reference;
    std::vector<std::vector<uint8_t>> expected;
    for (const auto& t : { HostTransport(), playing, playing, HostTransport() })
    {
        juce::MidiBuffer out;
        reference.processBlock (t, out, 256, 48000.0);
        for (const auto m : out)
            expected.emplace_back (m.data, m.data + m.numBytes);
    }
    // 0xFC is the MIDI stop message; its presence shows that dropping the play head stopped the
    // transport that had been playing.
    ASSERT_TRUE (std::find (expected.begin(), expected.end(), std::vector<uint8_t> { 0xFC }) != expected.end());

    ASSERT_TRUE (keyboard->received().waitUntil ([&] (const auto& log) { return log.size() >= expected.size(); }, 10000));
    testsupport::pumpFor (50);
    EXPECT_EQ (receivedBytes(), expected);
}

TEST_F (ProcessorWithKeyboard, SystemExclusivePiecesAreRoutedOnceAndWhole)
{
    OmbrelAudioProcessor processor { home.folder() };
    auto& controller = processor.getController();

    const auto reply = EmulatedKeyboard::identityReply ({});
    // The reply is split after its seventh byte, so neither piece is a whole message on its own.
    const std::vector<uint8_t> head (reply.begin(), reply.begin() + 7), tail (reply.begin() + 7, reply.end());

    // The pieces, then a pitch bend whose event marks that everything before it has been handled
    // (the input thread takes messages in order); counts the connected events in between.
    auto connectedAfter = [&] (const std::vector<std::vector<uint8_t>>& pieces)
    {
        controller.drainMidiEvents();
        for (const auto& p : pieces)
            keyboard->sendBytes (p);
        // A pitch bend on channel index 5; because the input thread keeps order, its event means
        // every piece before it has been handled.
        keyboard->sendBytes ({ 0xE5, 0x11, 0x22 });
        int connected = 0;
        bool marked = false;
        testsupport::pumpUntil ([&]
        {
            for (auto e : controller.drainMidiEvents())
            {
                connected += MidiEventCode::kindOf (e) == MidiEventCode::KIND_CONNECTED ? 1 : 0;
                marked = marked || MidiEventCode::kindOf (e) == MidiEventCode::KIND_PITCH_BEND;
            }
            return marked;
        });
        // -1 when the marker never came within the pump's bound, which fails every case since all
        // expect 0 or 1.
        return marked ? connected : -1;
    };

    struct Case { const char* what; std::vector<std::vector<uint8_t>> pieces; int connected; };
    // One 0xF0 followed by maxMessageBytes data bytes, so together with the tail the message
    // exceeds what the assembler accepts.
    std::vector<uint8_t> huge { 0xF0 };
    huge.insert (huge.end(), SysexAssembler::maxMessageBytes, 0x11);
    // A real-time clock byte inside the message leaves it whole, a channel message in between
    // discards it, and a new 0xF0 restarts it so the full reply still counts once.
    const Case cases[] = {
        { "in two pieces",           { head, tail },                  1 },
        { "a clock byte between",    { head, { 0xF8 }, tail },        1 },
        { "aftertouch between",      { head, { 0xD0, 0x10 }, tail },  0 },
        { "an unfinished one first", { head, reply },                 1 },
        { "oversized",               { huge, tail },                  0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (connectedAfter (c.pieces), c.connected) << c.what;
    // The model name comes from the replies that did connect; the discarded and oversized ones
    // leave it as it was.
    EXPECT_EQ (controller.getConnection().getModelName(), "ZENTROVA TZ5");
}

TEST_F (ProcessorWithKeyboard, ShutdownClosesTheInputBeforeAnythingIsSaved)
{
    juce::StringArray steps;
    juce::CriticalSection stepsLock;
    // The sink may be called from threads other than the test's, so steps are added under
    // stepsLock.
    LifecycleTrace::setSink ([&] (const juce::String& s) { const juce::ScopedLock sl (stepsLock); steps.add (s); });
    {
        OmbrelAudioProcessor processor { home.folder() };
        ASSERT_TRUE (processor.getController().getConnection().getPorts().isInputOpen());
        // At start-up the link flags are traced before the ports are opened.
        EXPECT_GT (steps.indexOf ("startup: ports"), steps.indexOf ("startup: link flags"));
    }
    LifecycleTrace::setSink (nullptr);
    const char* order[] = { "shutdown: input closed", "shutdown: state files", "shutdown: settings",
                            "shutdown: bank files", "shutdown: ports" };
    for (size_t i = 0; i < std::size (order); ++i)
        ASSERT_GE (steps.indexOf (order[i]), 0) << order[i];
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_GT (steps.indexOf (order[i]), steps.indexOf (order[i - 1])) << order[i];
}

// With the emulated keyboard asked for, a new profile (no port file yet) starts on the keyboard's
// ports and keeps that choice in its port file, so the first start shows the keyboard on-line. A
// profile whose port file is there keeps the ports it names, "NONE" included; without the emulated
// keyboard a new profile has no ports chosen.
TEST (ProcessorOnANewProfile, StartsOnTheEmulatedKeyboardWhenItIsAskedFor)
{
    const juce::String name (EmulatedKeyboard::defaultPortName);
    struct Case { const char* what; bool emulator; bool portFile; const char* expected; };
    const Case cases[] = {
        { "emulator, no port file",     true,  false, EmulatedKeyboard::defaultPortName },
        { "emulator, no ports chosen",  true,  true,  "NONE" },
        { "no emulator, no port file",  false, false, "NONE" },
    };
    for (const auto& c : cases)
    {
        // Each case sets or unsets the variable and uses its own TempFolder, so no case sees
        // another's port file.
        SCOPED_TRACE (c.what);
        if (c.emulator)
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
        else
            unsetenv (PluginMidiDevices::emulatorVariable);
        testsupport::TempFolder home;
        if (c.portFile)
        {
            // A port file that already names "NONE" must be kept even with the emulator on.
            ASSERT_TRUE (SafeWrite::writeBlockToFile (PortFile::encode ({ "NONE", "NONE", "NONE" }), home.folder().portFile()));
        }

        {
            OmbrelAudioProcessor processor { home.folder() };
            auto& controller = processor.getController();
            EXPECT_EQ (controller.getConnection().getPortNames()[0], c.expected);
            EXPECT_EQ (controller.getConnection().getPortNames()[1], c.expected);
            const bool onKeyboard = juce::String (c.expected) == name;
            EXPECT_EQ (controller.getConnection().getPorts().isInputOpen(), onKeyboard);
            EXPECT_EQ (controller.getConnection().getPorts().isOutputOpen(), onKeyboard);

            // Filled with "?" so that a decode which left an entry untouched fails the checks
            // below.
            PortNameList saved { "?", "?", "?" };
            ASSERT_TRUE (PortFile::decode (WholeFile::readToBlock (home.folder().portFile()), saved));
            EXPECT_EQ (saved[0], c.expected);
            EXPECT_EQ (saved[1], c.expected);

            if (onKeyboard)
            {
                // The keyboard answers the identity request: on-line.
                auto* keyboard = EmulatorDevices::keyboard();
                ASSERT_NE (keyboard, nullptr);
                // Polling sends the identity request; isDeviceMatch turns true once the keyboard's
                // reply has been read on the input thread.
                controller.getConnection().pollKeyboard();
                EXPECT_TRUE (testsupport::pumpUntil ([&] { return controller.getConnection().isDeviceMatch(); }));
                EXPECT_EQ (controller.getConnection().getModelName(), "ZENTROVA TZ5");
            }
        }
    }
    unsetenv (PluginMidiDevices::emulatorVariable);
}
