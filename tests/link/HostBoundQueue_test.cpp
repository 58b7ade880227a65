#include <gtest/gtest.h>
#include "link/MidiCntrState.h"
#include "support/TestSupport.h"

namespace
{
    using Bytes = std::vector<uint8_t>;

    std::vector<Bytes> queued (MidiCntrState& c)
    {
        const juce::ScopedLock sl (c.getLock());
        std::vector<Bytes> r;
        for (const auto m : c.getHostMidiQueue())
            r.emplace_back (m.data, m.data + m.numBytes);
        return r;
    }

    void clearQueue (MidiCntrState& c)
    {
        const juce::ScopedLock sl (c.getLock());
        c.getHostMidiQueue().clear();
    }
}

class HostBoundQueue : public ::testing::Test
{
protected:
    testsupport::TempFolder home;
    MidiCntrState controller { home.folder() };
};

TEST_F (HostBoundQueue, WritersBuildTheirMessages)
{
    struct Case { const char* what; std::function<void (MidiCntrState&)> write; std::vector<Bytes> expected; };
    const Case cases[] = {
        { "mod wheel",          [] (MidiCntrState& c) { c.queueModWheelForHost (1, 100); },    { { 0xB0, 1, 100 } } },
        { "mod wheel ch 17",    [] (MidiCntrState& c) { c.queueModWheelForHost (17, 100); },   {} },
        { "mod wheel 128",      [] (MidiCntrState& c) { c.queueModWheelForHost (1, 128); },    {} },
        { "mod wheel ch 0",     [] (MidiCntrState& c) { c.queueModWheelForHost (0, 5); },      { { 0xB0, 1, 5 } } },
        { "bend 8192 ch 16",    [] (MidiCntrState& c) { c.queuePitchBendForHost (16, 8192); }, { { 0xEF, 0x00, 0x40 } } },
        { "bend masked",        [] (MidiCntrState& c) { c.queuePitchBendForHost (1, 0x7FFFF); }, { { 0xE0, 0x7F, 0x7F } } },
    };
    for (const auto& c : cases)
    {
        clearQueue (controller);
        c.write (controller);
        EXPECT_EQ (queued (controller), c.expected) << c.what;
    }
}

TEST_F (HostBoundQueue, EntriesOlderThanHalfASecondGiveWayAcrossTheCounterWrap)
{
    struct Case { uint32_t first, second; size_t kept; };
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
        controller.queueForHostAt (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), c.first);
        controller.queueForHostAt (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1), c.second);
        EXPECT_EQ (queued (controller).size(), c.kept) << c.first << " -> " << c.second;
    }
}

TEST_F (HostBoundQueue, KeyboardThruTable)
{
    using M = juce::MidiMessage;
    struct Case { const char* what; M message; bool reachesHost; };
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

TEST_F (HostBoundQueue, PausedInputIgnoresEverything)
{
    controller.setThruPortToHost (true);
    controller.pauseInput (60000);
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 1, 9));
    EXPECT_TRUE (queued (controller).empty());
    EXPECT_TRUE (controller.drainMidiEvents().empty());
    controller.timerCallback();
}

TEST_F (HostBoundQueue, KeyboardWheelsReachTheEditor)
{
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (3, 1, 77));
    controller.handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (3, 0x2001));
    const auto events = controller.drainMidiEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0], MidiEventCode::pack (0xB0, 2, 1, 77));
    EXPECT_EQ (events[1], MidiEventCode::packPitchBend (2, 0x01, 0x40));
}
