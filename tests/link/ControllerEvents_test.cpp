/*
 * Drives MidiCntrState's event side from a test thread: MIDI codes and parameter events are
 * posted, then drained or taken as the editor would, and state listeners are woken on the message
 * thread through the testsupport pump helpers. Each test gets its own temporary folder and
 * controller, so queues, listeners and pause state start fresh. The checks cover the packed layout
 * of each kind of event, the bounded queues, how listeners are ordered and deduplicated, removal
 * while other threads post, and how a second pause restarts the pause period.
 */
#include <gtest/gtest.h>
#include "model/ParameterTable.h"
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <thread>

namespace
{
    // Appends its one-letter id to a log shared by several listeners, so a test sees both how many
    // calls came and in which order.
    struct RecordingListener : stateListener
    {
        explicit RecordingListener (std::vector<char>& log, char name) : calls (log), id (name) {}
        void stateChanged() override { calls.push_back (id); }
        std::vector<char>& calls;
        char id;
    };

    std::array<uint8_t, 4> bytesOf (uint32_t code)
    {
        // Splits a code into bytes with the top byte first, the order the expected arrays are
        // written in.
        return { (uint8_t) (code >> 24), (uint8_t) (code >> 16), (uint8_t) (code >> 8), (uint8_t) code };
    }
}

class ControllerEvents : public ::testing::Test
{
protected:
    testsupport::TempFolder home;
    // Declared after home, so the folder exists before the controller is built on it, since
    // members are built in declaration order.
    MidiCntrState controller { home.folder() };
};

TEST_F (ControllerEvents, MidiEventCodesPackAsTheEditorReadsThem)
{
    struct Case { std::function<void (MidiCntrState&)> post; std::array<uint8_t, 4> bytes; };
    // Each post must give exactly one code; arguments of 0x1FF are cut to their low byte 0xFF, and
    // a pitch bend with both 7-bit halves at 0x7F packs 0x7F << 7 | 0x7F = 0x3FFF into the low two
    // bytes.
    const Case cases[] = {
        { [] (MidiCntrState& c) { c.postProgramChangeEvent (5, 7); },    { 0xC0, 0x05, 0x00, 0x07 } },
        { [] (MidiCntrState& c) { c.postControllerEvent (3, 1, 100); },  { 0xB0, 0x03, 0x01, 0x64 } },
        { [] (MidiCntrState& c) { c.postRawEvent (0x90, 2, 60, 127); },  { 0x90, 0x02, 0x3C, 0x7F } },
        { [] (MidiCntrState& c) { c.postRawEvent (0x80, 0x1FF, 0x1FF, 0); }, { 0x80, 0xFF, 0xFF, 0x00 } },
        { [] (MidiCntrState& c) { c.postEvent (MidiEventCode::packPitchBend (0, 0x7F, 0x7F)); }, { 0xE0, 0x00, 0x3F, 0xFF } },
        { [] (MidiCntrState& c) { c.getConnection().pollKeyboard(); },                    { 0x04, 0x00, 0x00, 0x00 } },
    };
    for (const auto& c : cases)
    {
        c.post (controller);
        auto events = controller.drainMidiEvents();
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (bytesOf (events[0]), c.bytes);
    }

    // Out-of-range programs and controllers post nothing.
    controller.postProgramChangeEvent (5, 128);
    controller.postControllerEvent (5, 128, 1);
    EXPECT_TRUE (controller.drainMidiEvents().empty());
}

TEST_F (ControllerEvents, ParameterEventsCarryIndexAndSignedValue)
{
    controller.postParameterEvent (ParameterTable::playingMode, 2);
    controller.postParameterEvent (ParameterTable::playingMode, -1);
    controller.postParameterEvent (7, 32769);
    controller.postParameterEvent (7, 32770);
    controller.postParameterEvent (7, -32766);
    const auto events = controller.drainParameterEvents();
    ASSERT_EQ (events.size(), 5u);
    // The first event is pinned in full, with kind 1 in the top 16 bits and value 2 in the bottom;
    // the next line shows -1 lands there as 0xFFFF.
    EXPECT_EQ (events[0], 0x0001'0901'0000'0002ull);
    EXPECT_EQ (events[1] & 0xFFFF, 0xFFFFu);

    // Values read back as posted up to 32769, but 32770 comes back as 32770 - 65536 = -32766, the
    // same as posting -32766 directly.
    const int expected[] = { 2, -1, 32769, 32770 - 65536, -32766 };
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (ParameterEvent::kindOf (events[i]), 1);
        EXPECT_EQ (ParameterEvent::valueOf (events[i]), expected[i]) << i;
    }
    EXPECT_EQ (ParameterEvent::indexOf (events[0]), ParameterTable::playingMode);
}

TEST_F (ControllerEvents, ListenersAreCalledOnTheMessageThreadNewestFirstOncePerBurst)
{
    std::vector<char> calls;
    RecordingListener a (calls, 'A'), b (calls, 'B');
    controller.addStateListener (&a);
    controller.addStateListener (&b);
    // Adding a a second time must not make it heard twice.
    controller.addStateListener (&a);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return calls.size() >= 2; }, 2000));
    // Pumping three more watch intervals lets any extra, late call arrive before the log is
    // compared.
    testsupport::pumpFor (3 * MidiCntrState::watchIntervalMs);
    EXPECT_EQ (calls, (std::vector<char> { 'B', 'A' })) << "added once; told of what came before";

    // Posting only sets a flag: nothing is called on the posting thread.
    calls.clear();
    controller.postEvent (1);
    // A MIDI event and a parameter event posted together still give one call per listener.
    controller.postParameterEvent (1, 1);
    EXPECT_TRUE (calls.empty());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return calls.size() >= 2; }, 2000));
    testsupport::pumpFor (3 * MidiCntrState::watchIntervalMs);
    EXPECT_EQ (calls, (std::vector<char> { 'B', 'A' }));

    calls.clear();
    controller.removeStateListener (&b);
    controller.postEvent (1);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! calls.empty(); }, 2000));
    testsupport::pumpFor (3 * MidiCntrState::watchIntervalMs);
    EXPECT_EQ (calls, (std::vector<char> { 'A' }));
    controller.removeStateListener (&a);
}

TEST_F (ControllerEvents, ARequestedSelectionIsMadeWithoutAnEditorAndItsEventWakesTheListeners)
{
    std::vector<char> calls;
    RecordingListener a (calls, 'A');
    controller.addStateListener (&a);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! calls.empty(); }, 2000));
    std::vector<uint32_t> midi;
    std::vector<uint64_t> parameters;
    // Takes what start-up queued, so the later take's last parameter event comes from the request.
    controller.takeEditorEvents (midi, parameters);

    // Asked for elsewhere (the host's automation) with no editor taking events: the message thread
    // makes it all the same, since the host reads the channel's values from it; then the listener
    // hears of it and the editor's next take finds its event.
    auto& link = controller.getParameterLink();
    const auto& bank = controller.getObjectModel().getProgramBank().store;
    const int before = link.getSelectedProgram (3);
    // Both checks make sure the selection really changes, so the name check below cannot pass by
    // chance.
    ASSERT_NE (before, 42);
    ASSERT_NE (bank.getObjectName (42), bank.getObjectName (before));
    calls.clear();
    link.requestChannelProgram (3, 42);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return link.getSelectedProgram (3) == 42; }, 2000));
    EXPECT_EQ (controller.getObjectModel().getProgramEdit (3).getProgramName(), bank.getObjectName (42));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! calls.empty(); }, 2000));

    controller.takeEditorEvents (midi, parameters);
    ASSERT_FALSE (parameters.empty());
    EXPECT_EQ (ParameterEvent::indexOf (parameters.back()), ParameterTable::rowIndex (3, ParameterTable::rowProgram));
    EXPECT_EQ (ParameterEvent::valueOf (parameters.back()), 42);
    controller.removeStateListener (&a);
}

TEST_F (ControllerEvents, QueuesStayBoundedWithoutAListenerAndKeepTheNewest)
{
    // Posting 100 more than fit drops the 100 oldest: the drain starts at 100, ends at cap + 99,
    // and a second drain is empty.
    const auto cap = (int) EventQueue<uint32_t>::capacity();
    for (int i = 0; i < cap + 100; ++i)
        controller.postEvent ((uint32_t) i);
    const auto events = controller.drainMidiEvents();
    ASSERT_EQ ((int) events.size(), cap);
    EXPECT_EQ (events.front(), 100u);
    EXPECT_EQ (events.back(), (uint32_t) (cap + 99));
    EXPECT_TRUE (controller.drainMidiEvents().empty());
}

TEST_F (ControllerEvents, ARemovedListenerIsNeverCalledWhileOthersPost)
{
    struct CountingListener : stateListener
    {
        std::atomic<bool> removed { false };
        std::atomic<int> callsAfterRemoval { 0 };
        void stateChanged() override { if (removed) ++callsAfterRemoval; }
    };

    // Fifty rounds give the three posting threads many chances to race the removal.
    for (int round = 0; round < 50; ++round)
    {
        // A fresh listener each round; its flag is set only after removal, so anything it counts
        // came after removeStateListener returned.
        CountingListener listener;
        controller.addStateListener (&listener);
        std::atomic<bool> stop { false };
        std::vector<std::thread> posters;
        for (int t = 0; t < 3; ++t)
            posters.emplace_back ([&] { while (! stop) controller.postEvent (0x90000000u); });

        std::this_thread::yield();
        controller.removeStateListener (&listener);
        listener.removed = true;
        for (int i = 0; i < 200; ++i)
            controller.postParameterEvent (1, i);
        stop = true;
        for (auto& t : posters)
            t.join();
        EXPECT_EQ (listener.callsAfterRemoval.load(), 0);
        // Drains both queues so the next round starts with nothing pending.
        controller.drainMidiEvents();
        controller.drainParameterEvents();
    }
}

TEST_F (ControllerEvents, ASecondPauseRestartsThePeriod)
{
    controller.pauseInput (20);
    EXPECT_TRUE (controller.isInputPaused());
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! controller.isInputPaused(); }, 10000));

    controller.pauseInput (20);
    controller.pauseInput (60000);   // the short period no longer ends the pause
    testsupport::pumpFor (100);
    // 100 ms on, well past the first 20 ms period, the input must still be paused.
    EXPECT_TRUE (controller.isInputPaused());
    // Calling the timer by hand ends the pause at once, though most of the 60 s remain.
    controller.timerCallback();
    EXPECT_FALSE (controller.isInputPaused());
}
