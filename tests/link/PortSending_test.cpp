/*
 * Tests how MIDI_PORTS_Control sends to an output port. Sender opens output 0 on a set of
 * VirtualMidiDevices that an EmulatedKeyboard listens to, so every case can check both the bytes
 * and timestamps the devices deliver and what the keyboard makes of them. The suites cover, in
 * turn: the timestamps each kind of send gets; how channel messages are encoded and clamped; long
 * system-exclusive split into pieces; malformed system-exclusive refused; and the program-select
 * window that holds repeats on a channel. A last test drives the same port through MidiCntrState's
 * parameter link. Many checks use allUpToMarker, which treats everything delivered before a final
 * note-off marker as what the case sent.
 */
#include <gtest/gtest.h>

#include "link/MIDI_PORTS_Control.h"
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "emulator/EmulatedKeyboard.h"

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Stands at 1000.25 ms while the sends are stamped; the output schedules by the same clock, so
    // the test moves it on for them to go out.
    struct FixedClock : MillisecondClock
    {
        // Truncates the fractional part, so the starting 1000.25 reads as 1000 here while the
        // hi-res counter keeps 1000.25.
        juce::uint32 millisecondCounter() override  { return (juce::uint32) hiRes.load(); }
        double millisecondCounterHiRes() override   { return hiRes.load(); }
        // Atomic because the test writes it while the send thread reads it to decide what is due.
        std::atomic<double> hiRes { 1000.25 };
    };

    // A port controller whose output is the emulated keyboard's.
    struct Sender
    {
        // The device list is rebuilt before index 0 is opened so that the index refers to the list
        // just built; members are constructed in declaration order, so devices and keyboard
        // already exist here.
        explicit Sender (MillisecondClock& clock = MillisecondClock::system()) : ports (devices, clock)
        {
            ports.rebuildDeviceList (MIDI_PORTS_Control::Side::output);
            ports.openOutput (0);
        }

        // Waits up to 2000 ms, then returns whatever was delivered even if the wait failed, so the
        // caller's size assertion reports a shortfall instead of hanging.
        std::vector<DeliveredMidi> waitFor (size_t count)
        {
            EXPECT_TRUE (devices.waitForDelivered (keyboard.getOutputIdentifier(), count, 2000));
            return devices.delivered (keyboard.getOutputIdentifier());
        }

        // Everything delivered once a marker sent last has arrived.
        std::vector<Bytes> allUpToMarker()
        {
            // The marker is a note-off on channel 15, note 127: status 0x80 | 15 = 0x8F, then 0x7F
            // and velocity 0. Because sends leave in order, its arrival means everything sent
            // earlier has been delivered.
            ports.sendNoteOff (15, 127);
            std::vector<Bytes> result;
            EXPECT_TRUE (keyboard.received().waitUntil ([] (const auto& log)
                         { return ! log.empty() && log.back().bytes == Bytes { 0x8F, 0x7F, 0x00 }; }, 10000));
            for (auto& d : devices.delivered (keyboard.getOutputIdentifier()))
                result.push_back (d.bytes);
            // Removes the marker itself, which is the last delivery only because nothing else is
            // sent after it.
            result.pop_back();
            return result;
        }

        // Declaration order is construction order: devices first, since keyboard and ports take it
        // by reference, and ports last, after the keyboard.
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        MIDI_PORTS_Control ports;
    };

    // Adds each message at its sample position; the MidiBuffer keeps events sorted by position.
    juce::MidiBuffer blockOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer b;
        for (auto& [m, pos] : events)
            b.addEvent (m, pos);
        return b;
    }

    // Fills with i % 0x70 so every inner byte stays below 0x80 and none can be read as a status
    // byte. 0xF0 and 0xF7 are then written over the ends; for n = 257 the bytes are F0, 1, 2, … ,
    // F7.
    juce::MemoryBlock sysexOfSize (size_t n)
    {
        juce::MemoryBlock m (n);
        auto* b = static_cast<uint8_t*> (m.getData());
        for (size_t i = 0; i < n; ++i)
            b[i] = (uint8_t) (i % 0x70);
        b[0] = 0xF0;
        b[n - 1] = 0xF7;
        return m;
    }
}

//======================================================================================================
struct StampCase
{
    const char* what;
    // Performs the sends on the port controller while the fixed clock still stands at 1000.25 ms.
    std::function<void (MIDI_PORTS_Control&)> send;
    // Expected delivery stamp in ms for each delivered event, in delivery order.
    std::vector<double> stamps;
};

class SendStamps : public testing::TestWithParam<StampCase> {};

// Sends while the clock stands still, then jumps it to 1e6 ms so every scheduled event is due. The
// stamps therefore show the times computed at send time, not the time of delivery.
TEST_P (SendStamps, FollowTheClockOfEachKindOfSend)
{
    const auto& c = GetParam();
    FixedClock clock;
    Sender s (clock);
    c.send (s.ports);
    // Without this jump, events scheduled after 1000.25 ms would never become due and waitFor
    // would time out.
    clock.hiRes = 1.0e6;

    const auto delivered = s.waitFor (c.stamps.size());
    ASSERT_EQ (delivered.size(), c.stamps.size()) << c.what;
    for (size_t i = 0; i < delivered.size(); ++i)
        EXPECT_NEAR (delivered[i].stampMs, c.stamps[i], 1e-9) << c.what << " event " << i;
}

// Worked stamps: sendNow treats positions as ms, 1000.25 + 3 = 1003.25. sendAtHiResTime adds the 7
// ms delay and position / rate, so 441 / 44100 s = 10 ms gives 1017.25. sendMessageDelayed adds no
// delay at position 0, but at position 1 adds 7 ms plus one sample, 1000 / 44100 ≈ 0.0227 ms.
INSTANTIATE_TEST_SUITE_P (Cases, SendStamps, testing::Values (
    StampCase { "sendNow: the send clock, positions in ms",
                [] (auto& p) { p.sendNow (blockOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                                     { juce::MidiMessage::noteOff (1, 60), 3 } })); },
                { 1000.25, 1003.25 } },
    StampCase { "sendAtHiResTime: high-resolution counter plus the delay, positions at the rate",
                [] (auto& p) { p.sendAtHiResTime (blockOf ({ { juce::MidiMessage::midiClock(), 0 },
                                                             { juce::MidiMessage::midiClock(), 441 } }), 7, 44100.0); },
                { 1007.25, 1017.25 } },
    // A host that catches up runs blocks back to back: the next block's stop must not overtake the
    // clock the previous block placed near its end.
    StampCase { "sendAtHiResTime: a block handed over at once after another never goes before it",
                [] (auto& p) { p.sendAtHiResTime (blockOf ({ { juce::MidiMessage::midiClock(), 441 } }), 7, 44100.0);
                               // Alone, this stop at position 0 would be stamped 1007.25, which is
                               // earlier than the 1017.25 clock just queued. It is lifted to
                               // 1017.25, and its own clock at 441 lands there as well.
                               p.sendAtHiResTime (blockOf ({ { juce::MidiMessage::midiStop(), 0 },
                                                             { juce::MidiMessage::songPositionPointer (9), 0 },
                                                             { juce::MidiMessage::midiClock(), 441 } }), 7, 44100.0); },
                { 1017.25, 1017.25, 1017.25, 1017.25 } },
    StampCase { "sendMessageDelayed at position 0: no delay",
                [] (auto& p) { p.sendMessageDelayed (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 1), 0, 7, 44100.0); },
                { 1000.25 } },
    StampCase { "sendMessageDelayed at position 1: the delay and one sample",
                [] (auto& p) { p.sendMessageDelayed (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 1), 1, 7, 44100.0); },
                { 1007.25 + 1000.0 / 44100.0 } },
    StampCase { "system-exclusive: an immediate send",
                [] (auto& p) { p.sendSysexPayload (juce::MemoryBlock ("\x11\x01\x02", 3)); },
                { 1000.25 } }));

//======================================================================================================
struct ChannelCase
{
    const char* what;
    // Returns whether the controller accepted the message; the test expects true exactly when
    // bytes are expected.
    std::function<bool (MIDI_PORTS_Control&)> send;
    Bytes expected;   // empty: nothing sent
};

class ChannelMessages : public testing::TestWithParam<ChannelCase> {};

// Checks both the return value and the exact bytes delivered before the marker; for a refused
// send, nothing may be delivered at all.
TEST_P (ChannelMessages, CarryChannelAndDataAsSent)
{
    const auto& c = GetParam();
    Sender s;
    EXPECT_EQ (c.send (s.ports), ! c.expected.empty()) << c.what;
    const auto sent = s.allUpToMarker();
    if (c.expected.empty())
        EXPECT_TRUE (sent.empty()) << c.what;
    else
        EXPECT_EQ (sent, std::vector<Bytes> { c.expected }) << c.what;
}

// Out-of-range values are handled differently by field. A negative channel becomes 0, and channel
// 16 is refused. Velocity 200 is clamped to 127. The note 133 is masked to 133 & 0x7F = 5, and the
// mod-wheel value 200 is masked to 72 on controller 1. Pitch bend goes as 14 bits with the low 7
// first, so 8192 = 0x2000 gives 0x00, 0x40.
INSTANTIATE_TEST_SUITE_P (Cases, ChannelMessages, testing::Values (
    ChannelCase { "note on, channel 0", [] (auto& p) { return p.sendNoteOn (0, 60, 100); }, { 0x90, 60, 100 } },
    ChannelCase { "channel -1 goes as channel 0", [] (auto& p) { return p.sendNoteOn (-1, 60, 100); }, { 0x90, 60, 100 } },
    ChannelCase { "a negative channel goes as channel 0", [] (auto& p) { return p.sendNoteOn (-4, 60, 100); }, { 0x90, 60, 100 } },
    ChannelCase { "channel 15", [] (auto& p) { return p.sendNoteOn (15, 60, 100); }, { 0x9F, 60, 100 } },
    ChannelCase { "channel 16 sends nothing", [] (auto& p) { return p.sendNoteOn (16, 60, 100); }, {} },
    ChannelCase { "velocity 200 goes as 127", [] (auto& p) { return p.sendNoteOn (2, 60, 200); }, { 0x92, 60, 127 } },
    ChannelCase { "note masked to 7 bits", [] (auto& p) { return p.sendNoteOn (0, 128 + 5, 1); }, { 0x90, 5, 1 } },
    ChannelCase { "note off", [] (auto& p) { return p.sendNoteOff (1, 61); }, { 0x81, 61, 0 } },
    ChannelCase { "pitch bend centre", [] (auto& p) { return p.sendPitchBend (0, 8192); }, { 0xE0, 0x00, 0x40 } },
    ChannelCase { "pitch bend low bits first", [] (auto& p) { return p.sendPitchBend (3, 0x3FFF); }, { 0xE3, 0x7F, 0x7F } },
    ChannelCase { "mod wheel", [] (auto& p) { return p.sendModWheel (4, 200); }, { 0xB4, 0x01, 200 & 0x7F } }));

//======================================================================================================
class LongSysex : public testing::TestWithParam<std::pair<size_t, std::vector<size_t>>> {};

// A long system-exclusive message goes out in pieces of at most 256 bytes. It follows a note sent
// earlier, and does not push back a clock scheduled later. The pieces rejoin into the original
// bytes, both in the deliveries and in what the keyboard reassembles.
TEST_P (LongSysex, GoesInPiecesBehindWhatWasSentBeforeAndDropsNothing)
{
    const auto& [size, pieces] = GetParam();
    Sender s;
    const auto message = sysexOfSize (size);

    // Queued before the long message: a note now, and a clock tick for 40 ms later.
    s.ports.sendNoteOn (0, 60, 100);
    // Position 0 with a 40 ms delay schedules the tick 40 ms after now, so the immediately sent
    // sysex pieces should all land before it.
    s.ports.sendAtHiResTime (blockOf ({ { juce::MidiMessage::midiClock(), 0 } }), 40, 44100.0);
    ASSERT_TRUE (s.ports.sendSysex (message));

    // Two single messages plus one delivery per piece: the 513-byte case expects 5.
    const auto delivered = s.waitFor (2 + pieces.size());
    ASSERT_EQ (delivered.size(), 2 + pieces.size());
    EXPECT_EQ (delivered.front().bytes, (Bytes { 0x90, 60, 100 })) << "the earlier short message goes first";
    EXPECT_EQ (delivered.back().bytes, (Bytes { 0xF8 })) << "the later clock keeps its time";

    Bytes joined;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const auto& piece = delivered[i + 1].bytes;
        EXPECT_EQ (piece.size(), pieces[i]) << "piece " << i;
        // Only the first piece may begin with 0xF0, and only the last may end with 0xF7; the
        // middle pieces are bare data.
        EXPECT_EQ (piece.front() == 0xF0, i == 0);
        EXPECT_EQ (piece.back() == 0xF7, i + 1 == pieces.size());
        joined.insert (joined.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ (joined, Bytes (static_cast<const uint8_t*> (message.getData()),
                              static_cast<const uint8_t*> (message.getData()) + size));

    // The keyboard gathers the pieces into the one message.
    ASSERT_TRUE (s.keyboard.received().waitUntil ([] (const auto& log) { return log.size() >= 3; }, 10000));
    // Index 1 because the note is the keyboard's entry 0, and the reassembled sysex comes before
    // the clock.
    EXPECT_EQ (s.keyboard.received().all()[1].bytes, joined);
}

// Sizes around multiples of 256: 257 leaves a 1-byte tail, and 512 splits evenly into two pieces
// with no empty third.
INSTANTIATE_TEST_SUITE_P (Sizes, LongSysex, testing::Values (
    std::make_pair (size_t (256), std::vector<size_t> { 256 }),
    std::make_pair (size_t (257), std::vector<size_t> { 256, 1 }),
    std::make_pair (size_t (512), std::vector<size_t> { 256, 256 }),
    std::make_pair (size_t (513), std::vector<size_t> { 256, 256, 1 })));

// sendSysex refuses empty input, a lone 0xF0, a message without a closing 0xF7, one without an
// opening 0xF0, and one opening with a channel status. sendSysexPayload instead wraps bare payload
// bytes in the controller's own framing, which the keyboard reads as a channel select.
TEST (PortSending, MalformedSystemExclusiveIsRefusedAndFramedPayloadsAreWrapped)
{
    Sender s;
    const std::vector<juce::MemoryBlock> malformed {
        juce::MemoryBlock(), juce::MemoryBlock ("\xF0", 1), juce::MemoryBlock ("\xF0\x01\x02", 3),
        juce::MemoryBlock ("\x01\x02\xF7", 3), juce::MemoryBlock ("\x90\x40\xF7", 3) };
    for (const auto& m : malformed)
        EXPECT_FALSE (s.ports.sendSysex (m)) << m.getSize() << " bytes";

    EXPECT_TRUE (s.ports.sendSysexPayload (juce::MemoryBlock ("\x40\x03", 2)));
    // The framed form: 0xF0, five header bytes fixed by the controller, the payload 0x40 0x03,
    // then 0xF7.
    EXPECT_EQ (s.allUpToMarker(), (std::vector<Bytes> { { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x40, 0x03, 0xF7 } }));
    EXPECT_EQ (s.keyboard.received().all().front().kind, ReceivedMidi::Kind::channelSelect);
}

//======================================================================================================
TEST (ProgramSelectWindow, HoldsRepeatsOfAChannelAndResendsEveryMarkedChannelAtItsEnd)
{
    // With the clock frozen, the window cannot expire on its own; only endWindow closes it, so
    // what is held stays held until then.
    FixedClock clock;   // time stands still: the window can only end when told to
    Sender s (clock);
    // The channel/value pairs the keyboard has decoded so far, in arrival order.
    auto values = [&s]
    {
        std::vector<std::pair<int, int>> v;
        for (auto& m : s.keyboard.received().ofKind (ReceivedMidi::Kind::channelValue))
            v.emplace_back (m.channel, m.value);
        return v;
    };
    using V = std::vector<std::pair<int, int>>;

    // The value combines its two arguments as 1 × 128 + 2 = 130, as the expected pairs show.
    EXPECT_TRUE (s.ports.queueChannelValue (5, 1, 2));   // unmarked: goes at once, marks channel 5
    s.ports.queueChannelValue (3, 0, 10);      // unmarked: at once
    s.ports.queueChannelValue (3, 0, 11);      // marked, no window: at once, starts the window
    s.ports.queueChannelValue (3, 0, 12);      // window running: held
    ASSERT_TRUE (s.keyboard.received().waitForCount (ReceivedMidi::Kind::channelValue, 3, 10000));
    EXPECT_EQ (values(), (V { { 5, 130 }, { 3, 10 }, { 3, 11 } }));
    EXPECT_TRUE (s.ports.isWindowRunning());

    // The window's end.
    EXPECT_TRUE (s.ports.endWindow());
    ASSERT_TRUE (s.keyboard.received().waitForCount (ReceivedMidi::Kind::channelValue, 5, 10000));
    // At the window's end, the held value 12 for channel 3 goes out first, then channel 5 is sent
    // again with its last value, 130.
    EXPECT_EQ (values(), (V { { 5, 130 }, { 3, 10 }, { 3, 11 }, { 3, 12 }, { 5, 130 } }));
    // The send thread counts the window as over once its values are with the output, so the
    // keyboard may see them a moment before that.
    EXPECT_TRUE (testsupport::pumpUntil ([&s] { return ! s.ports.isWindowRunning(); }));

    // Once the window is over, the marks are gone, so a first value on channel 3 again goes at
    // once.
    s.ports.queueChannelValue (3, 0, 13);      // marks cleared: at once again
    ASSERT_TRUE (s.keyboard.received().waitForCount (ReceivedMidi::Kind::channelValue, 6, 10000));
    EXPECT_EQ (values().back(), (std::pair<int, int> { 3, 13 }));

    EXPECT_FALSE (s.ports.queueChannelValue (200, 1, 1));   // not a channel: ignored
    // Six deliveries before the marker: one per value sent, none for the refused channel 200.
    EXPECT_EQ (s.allUpToMarker().size(), 6u);
}

// Uses the real clock. The third value, held by the window the second value started, arrives at
// least 99 ms after it was queued.
TEST (ProgramSelectWindow, TheHeldValueLeavesAboutOneWindowAfterItArrived)
{
    Sender s;
    s.ports.queueChannelValue (3, 0, 1);
    s.ports.queueChannelValue (3, 0, 2);
    const double heldAt = juce::Time::getMillisecondCounterHiRes();
    s.ports.queueChannelValue (3, 0, 3);

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return s.keyboard.received().count (ReceivedMidi::Kind::channelValue) >= 3; }));
    const auto sent = s.keyboard.received().ofKind (ReceivedMidi::Kind::channelValue);
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[2].value, 3);
    EXPECT_GE (sent[2].receivedMs - heldAt, 99.0) << "the third waits for the window";
}

// The audio thread stamps a host's selections on its blocks, which may run ahead of the clock; a
// selection the host writes after them while no block comes is stamped with the present. The keyboard
// still gets them in the order they were asked for and ends on the newest.
TEST (ProgramSelectWindow, ASelectionAskedLaterNeverOvertakesOneStampedAheadOfTheClock)
{
    FixedClock clock;
    Sender s (clock);
    constexpr int programOfChannel0 = 0, multi = 1;
    // Parameter 0 becomes a program select carrying the value in low; every other index becomes a
    // system-exclusive payload 0x40, value.
    s.ports.setParameterSendBuilder ([] (int index, int value, int, double)
    {
        ParameterSend send;
        if (index == programOfChannel0)
        {
            send.route = ParameterSend::Route::programSelect;
            send.low = value;
        }
        else
        {
            send.route = ParameterSend::Route::sysexPayload;
            const uint8_t payload[] { 0x40, (uint8_t) value };
            send.payload = juce::MemoryBlock (payload, sizeof (payload));
        }
        return send;
    });
    // Stamps 1500 ms past the frozen clock, like a block running ahead; the two plain sends that
    // follow are stamped with the clock itself.
    const double aheadOfTheClock = clock.hiRes + 1500.0;
    s.ports.queueParameterSendAt (multi, 5, 0, 44100.0, aheadOfTheClock);
    s.ports.queueParameterSendAt (programOfChannel0, 2, 0, 44100.0, aheadOfTheClock);
    s.ports.queueParameterSend (multi, 6, 0, 44100.0);
    s.ports.queueParameterSend (programOfChannel0, 3, 0, 44100.0);
    // Waits until all four sends have been handed on before the clock moves, so none is judged due
    // at the old time.
    ASSERT_TRUE (s.ports.waitUntilHandedOn());
    clock.hiRes = 1.0e6;   // everything is due, the window's end too

    ASSERT_TRUE (s.keyboard.received().waitForCount (ReceivedMidi::Kind::channelValue, 3, 10000));
    std::vector<std::pair<ReceivedMidi::Kind, int>> order;
    for (const auto& m : s.keyboard.received().all())
        if (m.kind == ReceivedMidi::Kind::channelValue || m.kind == ReceivedMidi::Kind::channelSelect)
            order.emplace_back (m.kind, m.value);
    using K = ReceivedMidi::Kind;
    // The later selections (6, then 3) are not delivered ahead of the earlier ones (5, then 2),
    // even though their stamps are earlier. The final repeat of 3 is the end-of-window resend of
    // the marked channel 0.
    EXPECT_EQ (order, (std::vector<std::pair<K, int>> { { K::channelSelect, 5 }, { K::channelValue, 2 },
                                                        { K::channelSelect, 6 }, { K::channelValue, 3 },
                                                        { K::channelValue, 3 } }));
}

//======================================================================================================
TEST (PortSending, ParameterSendsOfTheControllerReachTheKeyboard)
{
    // Runs the full controller on its own device set, using a temporary folder as its home.
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    EmulatedKeyboard keyboard (devices);
    MidiCntrState controller { devices, home.folder() };
    controller.getConnection().selectOutputPort (1);

    // Index 250 produces an address sequence; the same index with value 5 and position 3 is the
    // delayed variant.
    controller.getParameterLink().sendParameter (250, -1, 0, 44100.0);      // an address sequence, sent now
    controller.getParameterLink().sendParameter (250, 5, 3, 44100.0);       // the same, stamped with a delay
    controller.getParameterLink().sendParameter (11, 300, 0, 44100.0);      // channel 1's program select, through the window

    ASSERT_TRUE (keyboard.received().waitForCount (ReceivedMidi::Kind::channelValue, 1, 10000));
    // Waits until two complete address sequences can be found in the log, not merely two entries.
    ASSERT_TRUE (keyboard.received().waitUntil ([] (const auto& log) { return ReceivedMidiLog::addressSequencesIn (log).size() >= 2; }, 10000));
    const auto sequences = keyboard.received().addressSequences();
    ASSERT_EQ (sequences.size(), 2u);
    // The first sequence goes on channel 15 with addresses 1, 0, 1, 0, 20 and carries the value
    // unchanged, including -1.
    EXPECT_EQ (sequences[0].channel, 15);
    EXPECT_EQ ((std::vector<int> { sequences[0].a1, sequences[0].a2, sequences[0].a3, sequences[0].a4, sequences[0].a5 }),
               (std::vector<int> { 1, 0, 1, 0, 20 }));
    EXPECT_EQ (sequences[0].value, -1);
    EXPECT_EQ (sequences[1].value, 5);

    const auto select = keyboard.received().ofKind (ReceivedMidi::Kind::channelValue).front();
    EXPECT_EQ (select.channel, 0);
    // Parameter 11 arrives as a channel value on channel 0, and the value 300 arrives intact
    // although it is above 127.
    EXPECT_EQ (select.value, 300);
}
