/*
 * Tests the queue that carries MIDI from the controller to the host's audio block: the writers
 * that build mod-wheel and pitch-bend messages, which keyboard messages the thru path lets in, and
 * how drainInto places entries in a block. Entries are pushed with a 32-bit millisecond stamp, and
 * the tests check that entries older than 500 ms give way, that order holds across both the signed
 * and the unsigned counter wrap, and that a flood keeps the queue bounded with its newest entries.
 * Some tests go through a full MidiCntrState in a temporary folder; the rest use a bare
 * HostBoundQueue.
 */
#include <gtest/gtest.h>
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Takes what is queued, oldest first.
    std::vector<Bytes> queued (MidiCntrState& c)
    {
        std::vector<Bytes> r;
        // Copies e.size bytes of each entry into a vector of its own, so the result holds no
        // pointers into the queue.
        c.getHostBoundQueue().takeAll ([&r] (const HostBoundQueue::Entry& e) { r.emplace_back (e.bytes, e.bytes + e.size); });
        return r;
    }

    void clearQueue (MidiCntrState& c)
    {
        c.getHostBoundQueue().clear();
    }

    // What one audio block takes from the queue: (note, sample position) in block order.
    std::vector<std::pair<int, int>> drainedNotes (HostBoundQueue& q, int numSamples = 512)
    {
        juce::MidiBuffer block;
        // Drains into an empty buffer, so everything in it came from this one drain.
        q.drainInto (block, numSamples);
        std::vector<std::pair<int, int>> r;
        for (const auto m : block)
            r.emplace_back (m.getMessage().getNoteNumber(), m.samplePosition);
        return r;
    }
}

class HostBoundQueueTest : public ::testing::Test
{
protected:
    testsupport::TempFolder home;
    MidiCntrState controller { home.folder() };
};

TEST_F (HostBoundQueueTest, WritersBuildTheirMessages)
{
    struct Case { const char* what; std::function<void (MidiCntrState&)> write; std::vector<Bytes> expected; };
    // Channel 16 and value 128 are refused, while channel -1 comes out with channel 0's status
    // 0xB0; bend 8192 = 0x2000 splits into LSB 0x00 and MSB 0x40, and 0x7FFFF keeps only its low
    // 14 bits, 0x7F and 0x7F.
    const Case cases[] = {
        { "mod wheel",          [] (MidiCntrState& c) { c.queueModWheelForHost (0, 100); },    { { 0xB0, 1, 100 } } },
        { "mod wheel ch 16",    [] (MidiCntrState& c) { c.queueModWheelForHost (16, 100); },   {} },
        { "mod wheel 128",      [] (MidiCntrState& c) { c.queueModWheelForHost (0, 128); },    {} },
        { "mod wheel ch -1",    [] (MidiCntrState& c) { c.queueModWheelForHost (-1, 5); },     { { 0xB0, 1, 5 } } },
        { "bend 8192 ch 15",    [] (MidiCntrState& c) { c.queuePitchBendForHost (15, 8192); }, { { 0xEF, 0x00, 0x40 } } },
        { "bend masked",        [] (MidiCntrState& c) { c.queuePitchBendForHost (0, 0x7FFFF); }, { { 0xE0, 0x7F, 0x7F } } },
    };
    for (const auto& c : cases)
    {
        // Clears the queue first so each case sees only its own message.
        clearQueue (controller);
        c.write (controller);
        EXPECT_EQ (queued (controller), c.expected) << c.what;
    }
}

TEST_F (HostBoundQueueTest, EntriesOlderThanHalfASecondGiveWayAcrossTheCounterWrap)
{
    struct Case { uint32_t first, second; size_t kept; };
    // Across the wrap the gap is counted modulo 2^32: 0xFFFFFF00 to 0x50 is 0x100 + 0x50 = 336 ms,
    // and to 0x200 it is 768 ms.
    const Case cases[] = {
        { 1000, 1600, 1 },                   // 600 ms later: the first is gone
        { 1000, 1500, 2 },                   // exactly 500 ms: kept
        { 100, 300, 2 },                     // early in the counter's life
        { 0xFFFFFF00u, 0x00000050u, 2 },     // 336 ms across the wrap
        { 0xFFFFFF00u, 0x00000200u, 1 },     // 768 ms across the wrap
    };
    for (const auto& c : cases)
    {
        clearQueue (controller);
        controller.getHostBoundQueue().push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), c.first);
        controller.getHostBoundQueue().push (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1), c.second);
        EXPECT_EQ (queued (controller).size(), c.kept) << c.first << " -> " << c.second;
    }
}

TEST_F (HostBoundQueueTest, KeyboardThruTable)
{
    using M = juce::MidiMessage;
    struct Case { const char* what; M message; bool reachesHost; };
    // Only note on and off, program change and controllers 0, 1 and 32 reach the host; other
    // controllers, pitch bend, pressure and clock do not.
    const Case cases[] = {
        { "note on",            M::noteOn (1, 60, (juce::uint8) 90), true },
        { "note on velocity 0", M::noteOn (1, 60, (juce::uint8) 0), true },
        { "note off",           M::noteOff (1, 60, (juce::uint8) 0), true },
        { "program change",     M::programChange (2, 5), true },
        { "bank MSB",           M::controllerEvent (1, 0, 1), true },
        { "mod wheel",          M::controllerEvent (1, 1, 64), true },
        { "bank LSB",           M::controllerEvent (1, 32, 2), true },
        { "volume",             M::controllerEvent (1, 7, 100), false },
        { "all notes off",      M::controllerEvent (1, 123, 0), false },
        { "pitch bend",         M::pitchWheel (1, 9000), false },
        { "aftertouch",         M::channelPressureChange (1, 20), false },
        { "clock",              M::midiClock(), false },
    };

    controller.setThruPortToHost (true);
    for (const auto& c : cases)
    {
        clearQueue (controller);
        controller.handleIncomingMidiMessage (nullptr, c.message);
        EXPECT_EQ (queued (controller).size(), c.reachesHost ? 1u : 0u) << c.what;
    }

    controller.setThruPortToHost (false);
    clearQueue (controller);
    controller.handleIncomingMidiMessage (nullptr, M::noteOn (1, 60, (juce::uint8) 90));
    EXPECT_TRUE (queued (controller).empty());
}

TEST_F (HostBoundQueueTest, PausedInputIgnoresEverything)
{
    controller.setThruPortToHost (true);
    controller.pauseInput (60000);
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 1, 9));
    // Neither path fills while paused: no host entry and no editor event.
    EXPECT_TRUE (queued (controller).empty());
    EXPECT_TRUE (controller.drainMidiEvents().empty());
    // Calling the timer by hand ends the 60 s pause before the test ends.
    controller.timerCallback();
}

TEST_F (HostBoundQueueTest, KeyboardWheelsReachTheEditor)
{
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (3, 1, 77));
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (3, 0x2001));
    const auto events = controller.drainMidiEvents();
    ASSERT_EQ (events.size(), 2u);
    // MIDI channel 3 in juce's 1-based numbering packs as channel 2, and wheel 0x2001 splits into
    // LSB 0x01 and MSB 0x40.
    EXPECT_EQ (events[0], MidiEventCode::pack (0xB0, 2, 1, 77));
    EXPECT_EQ (events[1], MidiEventCode::packPitchBend (2, 0x01, 0x40));
}

//======================================================================================================
// Where an entry lands in the audio block: in proportion to its stamp between the smallest and the
// largest of the block's, never past the last sample.
TEST (HostBoundQueuePlacement, StampsSpreadOverTheBlock)
{
    struct Case { int64_t stamp, t0, t1; int samples; int expected; };
    // The cases fit (stamp - t0) × samples / (t1 - t0 + 1), rounded: 1 × 512 / 11 ≈ 46.5 gives 47
    // and 10 × 512 / 11 ≈ 465.45 gives 465, while 3 × 1 / 4 would round to 1 but is held at the
    // last sample, 0.
    const Case cases[] = {
        { 1000, 1000, 1010, 512, 0 },   { 1001, 1000, 1010, 512, 47 },  { 1003, 1000, 1010, 512, 140 },
        { 1004, 1000, 1010, 512, 186 }, { 1010, 1000, 1010, 512, 465 },
        { 5, 5, 5, 512, 0 },             // a single entry
        { 7, 0, 7, 0, 0 },               // a block of no samples
        { 3, 0, 3, 1, 0 },               // everything lands on the one sample
        { 9, 0, 9, 10, 9 },              // never beyond the last sample
    };
    for (const auto& c : cases)
        EXPECT_EQ (HostBoundQueue::placeInBlock (c.stamp, c.t0, c.t1, c.samples), c.expected)
            << c.stamp << " in " << c.samples;
}

TEST (HostBoundQueueOrder, StampsAcrossTheSignedAndTheUnsignedWrapKeepArrivalOrder)
{
    // Four note-ons a millisecond apart, starting just before 2^31 and just before 2^32.
    for (const uint32_t start : { 0x7FFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x7FFFFFFFu, 5u })
    {
        HostBoundQueue q;
        // Stamps start + 0 to start + 3 wrap to small numbers for the 0xFFFFFFFE and 0xFFFFFFFF
        // starts.
        for (uint32_t i = 0; i < 4; ++i)
            q.push (juce::MidiMessage::noteOn (1, 60 + (int) i, (juce::uint8) 1), start + i);

        const auto placed = drainedNotes (q, 400);
        ASSERT_EQ (placed.size(), 4u) << std::hex << start;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (placed[i].first, 60 + (int) i) << std::hex << start;
            // Four stamps over 400 samples land at 0, 100, 200 and 300, the same spacing whichever
            // start is used.
            EXPECT_EQ (placed[i].second, 100 * (int) i) << std::hex << start;
        }
    }
}

TEST (HostBoundQueueOrder, AnEntryPastItsLifetimeAcrossAWrapStillGivesWay)
{
    HostBoundQueue q;
    q.push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0x7FFFFF00u);
    q.push (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1), 0x80000300u);   // 1024 ms later
    // The first entry is past 500 ms, so only note 61 is drained, alone at sample 0.
    EXPECT_EQ (drainedNotes (q), (std::vector<std::pair<int, int>> { { 61, 0 } }));
}

TEST (HostBoundQueueFlood, WithoutAnAudioDrainStaysBoundedAndKeepsTheNewestInOrder)
{
    struct Case { const char* what; int messages; int perMillisecond; size_t atMost; uint64_t dropped; };
    constexpr auto cap = HostBoundQueue::capacity;
    const Case cases[] = {
        // 2000 messages a second for 100 s: only the last half second is live; expiring is no drop.
        { "steady flood", 200000, 2, 1002, 0 },
        // Far more than fit within one millisecond: the oldest are dropped and counted.
        { "burst", 3 * (int) cap, 1000000, cap, 2 * cap },
    };
    for (const auto& c : cases)
    {
        HostBoundQueue q;
        const uint32_t start = 0xFFFF0000u;   // wraps on the way
        for (int i = 0; i < c.messages; ++i)
            q.push (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 1), start + (uint32_t) (i / c.perMillisecond));

        // A lifetime that keeps an entry exactly 500 ms old spans 501 milliseconds, and at two
        // messages each that bounds the steady case at 1002; the burst fills to capacity and drops
        // the other 2 × cap.
        EXPECT_LE (q.size(), c.atMost) << c.what;
        const auto live = q.size();
        EXPECT_EQ (q.numDropped(), c.dropped) << c.what;

        // What is left is the newest messages, in the order they came.
        juce::MidiBuffer block;
        q.drainInto (block, 512);
        std::vector<int> notes;
        for (const auto m : block)
            notes.push_back (m.getMessage().getNoteNumber());
        ASSERT_EQ (notes.size(), live) << c.what;
        for (size_t i = 0; i < notes.size(); ++i)
            ASSERT_EQ (notes[i], (int) ((size_t) c.messages - live + i) % 128) << c.what << " entry " << i;
    }
}
