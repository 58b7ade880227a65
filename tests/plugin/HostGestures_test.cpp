#include <gtest/gtest.h>
#include "plugin/HostGestures.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The host's change gestures and the editor's hold, on a clock and a pointer the tests move, against
// a host side that counts each end as told when it is told and as heard when the test says so.
namespace
{
    std::atomic<uint32_t> nowMs { 1000 };
    uint32_t testClock() noexcept        { return nowMs.load(); }
    std::atomic<bool> buttonIsDown { false };
    bool testButton() noexcept           { return buttonIsDown.load(); }

    struct FakeHost : HostGestures::Host
    {
        std::vector<std::string> calls;
        std::map<int, uint32_t> told, heard;
        bool hearsAtOnce = false;
        std::function<void (int)> insideEnd;

        void beginGesture (int index) override   { calls.push_back ("begin " + std::to_string (index)); }
        void endGesture (int index) override
        {
            calls.push_back ("end " + std::to_string (index));
            ++told[index];
            if (hearsAtOnce)
                ++heard[index];
            if (insideEnd)
                insideEnd (index);
        }
        uint32_t gestureEndsTold (int index) const noexcept override    { return told.count (index) ? told.at (index) : 0; }
        uint32_t gestureEndsHeard (int index) const noexcept override   { return heard.count (index) ? heard.at (index) : 0; }
        void hearAll()                                                   { heard = told; }
    };

    struct Gestures : ::testing::Test
    {
        Gestures()  { nowMs = 1000; buttonIsDown = false; }
        FakeHost host;
        HostGestures gestures { host, 16, &testClock, &testButton };
        using Source = HostGestures::Source;
        using Calls = std::vector<std::string>;
    };
}

// A report from elsewhere (the keyboard, a selection) opens one gesture, which further reports join;
// it ends once the parameter has been quiet for the quiet moment, and never holds the parameter.
TEST_F (Gestures, AReportFromElsewhereEndsOnceQuietAndHoldsNothing)
{
    gestures.begin (3, Source::elsewhere);
    gestures.begin (3, Source::elsewhere);
    EXPECT_EQ (host.calls, (Calls { "begin 3" }));
    EXPECT_FALSE (gestures.isHeld (3));
    nowMs += HostGestures::quietMs - 1;
    gestures.begin (3, Source::elsewhere);   // touched again: quiet from here
    nowMs += HostGestures::quietMs - 1;
    gestures.tick();
    EXPECT_EQ (host.calls, (Calls { "begin 3" }));
    nowMs += 1;
    gestures.tick();
    EXPECT_EQ (host.calls, (Calls { "begin 3", "end 3" }));
    gestures.begin (3, Source::elsewhere);
    EXPECT_EQ (host.calls, (Calls { "begin 3", "end 3", "begin 3" }));
}

// The editor's gesture holds the parameter from its begin until the host has heard its end, however
// long that end waits on its way, and not a moment longer; a button held down keeps the gesture open
// past the quiet moment, letting go ends it.
TEST_F (Gestures, TheEditorsGestureHoldsItsParameterUntilTheHostHasHeardItsEnd)
{
    struct Case { const char* name; bool buttonHeld; };
    for (const auto& c : { Case { "a drag", true }, Case { "a wheel turn", false } })
    {
        SCOPED_TRACE (c.name);
        FakeHost caseHost;
        HostGestures caseGestures { caseHost, 16, &testClock, &testButton };
        caseGestures.pointerDown();
        buttonIsDown = c.buttonHeld;
        caseGestures.begin (10, Source::editor);
        EXPECT_TRUE (caseGestures.isHeld (10));
        EXPECT_FALSE (caseGestures.isHeld (11));
        nowMs += HostGestures::quietMs * 4;
        caseGestures.tick();
        // The drag's button is down: open still. The wheel turn settled: its end is told.
        EXPECT_EQ (caseHost.told[10], c.buttonHeld ? 0u : 1u);
        buttonIsDown = false;
        caseGestures.pointerUp();
        EXPECT_EQ (caseHost.told[10], 1u);
        EXPECT_TRUE (caseGestures.isHeld (10)) << "told, not yet heard";
        caseHost.hearAll();
        EXPECT_FALSE (caseGestures.isHeld (10));
    }
}

// A gesture the editor begins again while its end is being told is begun again right after that end
// and holds on; the host hears begin, end, begin, and the parameter is held until that gesture's end
// is heard.
TEST_F (Gestures, AGestureBegunAgainWhileItsEndIsToldBeginsAgainAndHoldsOn)
{
    gestures.begin (5, Source::editor);
    host.insideEnd = [this] (int index) { host.insideEnd = nullptr; gestures.begin (index, Source::editor); };
    host.hearsAtOnce = true;
    gestures.pointerUp();
    EXPECT_EQ (host.calls, (Calls { "begin 5", "end 5", "begin 5" }));
    EXPECT_TRUE (gestures.isHeld (5));
    gestures.pointerUp();
    EXPECT_EQ (host.calls, (Calls { "begin 5", "end 5", "begin 5", "end 5" }));
    EXPECT_FALSE (gestures.isHeld (5));
}

// The close ends every gesture still open, in the order they were opened; numbers outside the
// parameters open nothing and hold nothing.
TEST_F (Gestures, TheCloseEndsWhatIsOpenInOrderAndOutsideNumbersDoNothing)
{
    gestures.begin (7, Source::elsewhere);
    gestures.begin (2, Source::editor);
    gestures.begin (9, Source::elsewhere);
    gestures.begin (-1, Source::editor);
    gestures.begin (16, Source::editor);
    EXPECT_FALSE (gestures.isHeld (-1));
    EXPECT_FALSE (gestures.isHeld (16));
    gestures.endAll();
    EXPECT_EQ (host.calls, (Calls { "begin 7", "begin 2", "begin 9", "end 7", "end 2", "end 9" }));
    gestures.tick();
    EXPECT_EQ (host.calls.size(), 6u);
}
