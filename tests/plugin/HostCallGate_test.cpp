#include <gtest/gtest.h>
#include "plugin/HostCallGate.h"
#include "plugin/HostOpcodes.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <string>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Which thread tells the host what. The thread that runs the tests is the host's own (it calls in);
// an "audio" thread started here processes, and other threads started here are the framework's
// message thread, the keyboard's input thread or the host's window thread.
namespace
{
    struct Told
    {
        int opcode = 0, index = 0;
        std::thread::id thread;
        bool operator== (const Told&) const = default;
    };

    // A host that records what it is told; `inside` runs inside one of its callbacks when set.
    struct FakeHost
    {
        std::mutex recordLock;
        std::vector<Told> told;
        std::vector<float> values;   // each call's value, beside it
        std::function<void (int index)> inside;

        std::vector<Told> snapshot()
        {
            const std::lock_guard<std::mutex> g (recordLock);
            return told;
        }

        size_t count()   { return snapshot().size(); }
    };

    FakeHost* fake = nullptr;

    VstIntPtr fakeHostCallback (AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
    {
        {
            const std::lock_guard<std::mutex> g (fake->recordLock);
            fake->told.push_back ({ opcode, index, std::this_thread::get_id() });
            fake->values.push_back (opt);
        }
        if (fake->inside)
            fake->inside (index);
        return 1;
    }

    // A host's dispatcher call, as the entry hands it to the gate.
    void hostCall (HostCallGate& gate, int opcode, VstIntPtr value)
    {
        gate.hostCallAnswered (gate.hostCallBegins(), opcode, value);
    }

    // The gate's clock: it moves only when a test moves it.
    std::atomic<int64_t> nowMs { 1000 };
    int64_t testClock() noexcept   { return nowMs.load(); }

    class HostCalls : public ::testing::Test
    {
    protected:
        HostCalls()            { fake = &host; }
        ~HostCalls() override  { gate.close(); fake = nullptr; }

        void tellHere (int index, int opcode = audioMasterAutomate, float value = 0.5f)
        {
            gate.tell (&fakeHostCallback, nullptr, opcode, index, 0, value);
        }

        // Tells the indexes from a thread the host never called in on; returns that thread's id.
        std::thread::id tellFromElsewhere (std::vector<int> indexes)
        {
            return onAnotherThread ([&] { for (int index : indexes) tellHere (index); });
        }

        static std::thread::id onAnotherThread (const std::function<void()>& work)
        {
            std::thread::id id;
            std::thread other ([&]
            {
                id = std::this_thread::get_id();
                work();
            });
            other.join();
            return id;
        }

        // One processing call of the host's on its audio thread, with `during` inside the block.
        void processOnAudioThread (const std::function<void()>& during = {})
        {
            std::thread audio ([&]
            {
                if (! gate.processBegins())
                    return;
                if (during)
                    during();
                gate.processEnds();
            });
            audioThread = audio.get_id();
            audio.join();
        }

        static std::vector<int> indexesOf (const std::vector<Told>& told)
        {
            std::vector<int> indexes;
            for (const auto& t : told)
                indexes.push_back (t.index);
            return indexes;
        }

        FakeHost host;
        HostCallGate gate { &testClock };
        const std::thread::id hostThread = std::this_thread::get_id();
        std::thread::id audioThread;
    };
}

TEST (HostCallKinds, OnlyCallsThatCarryNothingAndNeedNoAnswerMayWait)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int pointee = 0;
    struct Case { int opcode; const void* ptr; bool waits; };
    const Case cases[] = {
        { audioMasterAutomate, nullptr, true },
        { audioMasterBeginEdit, nullptr, true },
        { audioMasterEndEdit, nullptr, true },
        { audioMasterUpdateDisplay, nullptr, true },
        { audioMasterIOChanged, nullptr, true },
        { audioMasterAutomate, &pointee, false },
        { audioMasterGetTime, nullptr, false },
        { audioMasterProcessEvents, &pointee, false },
        { audioMasterSizeWindow, nullptr, false },
        { audioMasterCanDo, &pointee, false },
        { audioMasterVersion, nullptr, false },
    };
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    for (const auto& c : cases)
        EXPECT_EQ (HostCallGate::needsNoAnswer (c.opcode, c.ptr), c.waits) << "opcode " << c.opcode;
}

// A processing host hears everything on its audio thread: what the host's own thread, the message
// thread and the host's other threads told waits for the block, in order; what the audio thread
// tells inside the block goes at once, after it; what comes meanwhile waits for the next block. The
// host's calls on other threads pass nothing on while it processes.
TEST_F (HostCalls, AProcessingHostHearsEveryThreadsCallsOnlyOnItsAudioThreadInOrder)
{
    hostCall (gate, effMainsChanged, 1);
    tellHere (1, audioMasterBeginEdit);
    tellFromElsewhere ({ 2, 3 });
    tellHere (4, audioMasterEndEdit);
    hostCall (gate, effEditIdle, 0);
    EXPECT_EQ (host.count(), 0u);

    processOnAudioThread ([this]
    {
        tellHere (5);
        tellFromElsewhere ({ 6 });
    });
    const auto firstBlock = audioThread;
    processOnAudioThread();

    const auto told = host.snapshot();
    EXPECT_EQ (indexesOf (told), (std::vector<int> { 1, 2, 3, 4, 5, 6 }));
    for (size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ (told[i].thread, i < 5 ? firstBlock : audioThread) << "call " << told[i].index;
    EXPECT_EQ (told.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ (told[3].opcode, audioMasterEndEdit);
}

// While the host does not process the plug-in (before it resumes it, after it suspends it) its own
// calls pass on what waits, on its thread; once it processes, they leave that to the block.
TEST_F (HostCalls, WhileSuspendedTheHostsOwnCallsPassOnWhatWaits)
{
    tellFromElsewhere ({ 1, 2 });
    EXPECT_EQ (host.count(), 0u);
    hostCall (gate, effEditIdle, 0);
    EXPECT_EQ (host.snapshot(), (std::vector<Told> { { audioMasterAutomate, 1, hostThread }, { audioMasterAutomate, 2, hostThread } }));

    hostCall (gate, effMainsChanged, 1);
    tellFromElsewhere ({ 3 });
    hostCall (gate, effEditIdle, 0);
    EXPECT_EQ (host.count(), 2u);

    hostCall (gate, effMainsChanged, 0);
    hostCall (gate, effEditIdle, 0);
    EXPECT_EQ (indexesOf (host.snapshot()), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (host.snapshot().back().thread, hostThread);
}

// Threads telling at once (the message thread, the keyboard's input thread, the host's window
// thread), far more than the ring holds, while the host processes and calls in: every call reaches
// the host once, on its audio thread, each thread's in its order.
TEST_F (HostCalls, ManyThreadsBeyondTheRingLoseNothingAndKeepEachThreadsOrder)
{
    constexpr int threads = 4, each = (int) HostCallGate::capacity * 2;
    hostCall (gate, effMainsChanged, 1);
    // The first half of each thread's calls find no block running (they overflow the ring), the
    // rest come while blocks run.
    std::atomic<bool> stop { false };
    std::atomic<int> halvesTold { 0 };
    std::thread audio ([&]
    {
        while (halvesTold.load() < threads && ! stop.load())
            std::this_thread::yield();
        while (! stop.load())
        {
            if (gate.processBegins())
                gate.processEnds();
            std::this_thread::yield();
        }
    });
    const auto audioId = audio.get_id();
    std::vector<std::thread> tellers;
    for (int t = 0; t < threads; ++t)
        tellers.emplace_back ([this, t, &halvesTold]
        {
            for (int i = 0; i < each; ++i)
            {
                if (i == each / 2)
                    ++halvesTold;
                tellHere (t * each + i);
            }
        });
    for (auto& t : tellers)
        t.join();

    // What overflowed moves up at the host's calls on its other threads.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
    while (host.count() < (size_t) (threads * each) && std::chrono::steady_clock::now() < end)
    {
        hostCall (gate, effEditIdle, 0);
        std::this_thread::yield();
    }
    stop = true;
    audio.join();

    const auto told = host.snapshot();
    ASSERT_EQ (told.size(), (size_t) (threads * each));
    std::vector<int> next (threads, 0);
    for (const auto& c : told)
    {
        ASSERT_EQ (c.thread, audioId);
        const int t = c.index / each;
        ASSERT_EQ (c.index % each, next[(size_t) t]++) << "thread " << t << " out of order";
    }
}

// The close passes on what waits, on the closing thread; after it the closing thread's own calls
// (the processor's last gesture ends) go at once, and no other thread's reach the host.
TEST_F (HostCalls, TheClosePassesOnWhatWaitsAndNothingComesAfterItFromElsewhere)
{
    hostCall (gate, effMainsChanged, 1);
    tellFromElsewhere ({ 1, 2 });
    gate.close();
    EXPECT_EQ (host.snapshot(), (std::vector<Told> { { audioMasterAutomate, 1, hostThread }, { audioMasterAutomate, 2, hostThread } }));

    tellFromElsewhere ({ 3 });
    processOnAudioThread();
    tellHere (5, audioMasterEndEdit);
    EXPECT_EQ (host.snapshot().back(), (Told { audioMasterEndEdit, 5, hostThread }));
    EXPECT_EQ (indexesOf (host.snapshot()), (std::vector<int> { 1, 2, 5 }));
}

// A host that closes the plug-in from inside a call the block passes on: the rest goes out inside
// that close, and the block tells the entry to touch nothing more.
TEST_F (HostCalls, AHostClosingThePluginInsideABlocksCallGetsTheRestInsideTheClose)
{
    hostCall (gate, effMainsChanged, 1);
    tellFromElsewhere ({ 1, 2, 3 });
    std::vector<size_t> toldWhenClosed;
    host.inside = [&] (int index)
    {
        if (index == 1)
        {
            gate.close();
            toldWhenClosed.push_back (host.count());
        }
    };
    bool processed = true;
    std::thread audio ([&] { processed = gate.processBegins(); });
    audio.join();
    EXPECT_FALSE (processed);
    EXPECT_EQ (indexesOf (host.snapshot()), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (toldWhenClosed, (std::vector<size_t> { 3u }));
}

namespace
{
    // A host thread of its own that stays alive between calls: runs each job there and waits for it.
    class HostThread
    {
    public:
        HostThread() : thread ([this] { loop(); }) {}
        ~HostThread()
        {
            run ({});
            thread.join();
        }
        void run (std::function<void()> job)
        {
            std::unique_lock<std::mutex> l (lock);
            pending = std::move (job);
            quit = ! pending;
            hasJob = true;
            changed.notify_all();
            changed.wait (l, [this] { return ! hasJob; });
        }
    private:
        void loop()
        {
            std::unique_lock<std::mutex> l (lock);
            for (;;)
            {
                changed.wait (l, [this] { return hasJob; });
                if (quit)
                {
                    hasJob = false;
                    changed.notify_all();
                    return;
                }
                pending();
                hasJob = false;
                changed.notify_all();
            }
        }
        std::mutex lock;
        std::condition_variable changed;
        std::function<void()> pending;
        bool hasJob = false, quit = false;
        std::thread thread;
    };
}

// While the host does not listen in blocks (suspended, never resumed, or resumed with no block for a
// while), what waits goes out only at the end of a host's call that may take it, on a thread that made
// the instance, switched it on or off, or processed it: never on a thread that has only idled the
// editor, never from inside a question. While blocks come, only the block passes it on, also for a
// host that processes without ever resuming the plug-in.
TEST_F (HostCalls, WhatWaitsGoesOutOnlyAtCallsAndOnThreadsThatMayTakeIt)
{
    enum class Before { nothing, resumedAndSuspendedElsewhere, processedElsewhereThenSuspended, resumedElsewhere,
                        resumed, resumedThenQuiet, processedWithoutResume, processedThenQuiet };
    enum class Caller { maker, theOtherThread, anIdleOnlyThread };
    struct Case { const char* name; Before before; Caller caller; int opcode; bool passes; bool lasts = false; };
    const Case cases[] = {
        { "never resumed: the maker's idle", Before::nothing, Caller::maker, effEditIdle, true },
        { "never resumed: the maker's program change", Before::nothing, Caller::maker, effSetProgram, true },
        { "never resumed: the maker asks a parameter's name", Before::nothing, Caller::maker, effGetParamName, false },
        { "never resumed: the maker asks for the chunk", Before::nothing, Caller::maker, effGetChunk, false },
        { "never resumed: the maker asks canDo", Before::nothing, Caller::maker, effCanDo, false },
        { "never resumed: the maker asks the editor's size", Before::nothing, Caller::maker, effEditGetRect, false },
        { "never resumed: an idle on a thread that only idles", Before::nothing, Caller::anIdleOnlyThread, effEditIdle, false },
        { "suspended: an idle on a thread that only idles", Before::resumedAndSuspendedElsewhere, Caller::anIdleOnlyThread, effEditIdle, false },
        { "suspended: an idle on the thread that suspended it", Before::resumedAndSuspendedElsewhere, Caller::theOtherThread, effEditIdle, true },
        { "suspended: an idle on the thread that processed it", Before::processedElsewhereThenSuspended, Caller::theOtherThread, effEditIdle, true },
        { "resumed elsewhere, no block yet: the maker's idle", Before::resumedElsewhere, Caller::maker, effEditIdle, false },
        { "resumed, a block just now: the maker's idle", Before::resumed, Caller::maker, effEditIdle, false },
        { "resumed, a block just now: the maker's idle that lasts", Before::resumed, Caller::maker, effEditIdle, false, true },
        { "resumed, no block for a while: the maker's idle", Before::resumedThenQuiet, Caller::maker, effEditIdle, true },
        { "resumed, no block for a while: an idle-only thread", Before::resumedThenQuiet, Caller::anIdleOnlyThread, effEditIdle, false },
        { "resumed, blocks stopped: the maker's idle", Before::processedThenQuiet, Caller::maker, effEditIdle, true },
        { "processing without a resume: the maker's idle", Before::processedWithoutResume, Caller::maker, effEditIdle, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeHost caseHost;
        fake = &caseHost;
        {
            HostCallGate caseGate { &testClock };
            HostThread other;
            const auto block = [&caseGate] { if (caseGate.processBegins()) caseGate.processEnds(); };
            switch (c.before)
            {
                case Before::nothing: break;
                case Before::resumedAndSuspendedElsewhere:
                    other.run ([&] { hostCall (caseGate, effMainsChanged, 1); hostCall (caseGate, effMainsChanged, 0); });
                    break;
                case Before::processedElsewhereThenSuspended:
                    hostCall (caseGate, effMainsChanged, 1);
                    other.run (block);
                    hostCall (caseGate, effMainsChanged, 0);
                    break;
                case Before::resumedElsewhere:
                    other.run ([&] { hostCall (caseGate, effMainsChanged, 1); });
                    break;
                case Before::resumed:
                    hostCall (caseGate, effMainsChanged, 1);
                    onAnotherThread (block);
                    nowMs += HostCallGate::stallMs / 2;
                    break;
                case Before::resumedThenQuiet:
                    hostCall (caseGate, effMainsChanged, 1);
                    nowMs += HostCallGate::stallMs * 3;
                    break;
                case Before::processedWithoutResume:
                    onAnotherThread (block);
                    nowMs += HostCallGate::stallMs / 2;
                    break;
                case Before::processedThenQuiet:
                    hostCall (caseGate, effMainsChanged, 1);
                    onAnotherThread (block);
                    onAnotherThread (block);
                    nowMs += HostCallGate::stallMs * 3;
                    break;
            }
            onAnotherThread ([&caseGate]
            {
                caseGate.tell (&fakeHostCallback, nullptr, audioMasterBeginEdit, 1, 0, 0.0f);
                caseGate.tell (&fakeHostCallback, nullptr, audioMasterAutomate, 1, 0, 0.25f);
                caseGate.tell (&fakeHostCallback, nullptr, audioMasterEndEdit, 1, 0, 0.0f);
            });
            ASSERT_EQ (caseHost.count(), 0u);
            const auto call = [&]
            {
                const auto begun = caseGate.hostCallBegins();
                if (c.lasts)
                    nowMs += HostCallGate::stallMs * 3;
                caseGate.hostCallAnswered (begun, c.opcode, 0);
            };
            std::thread::id caller = hostThread;
            if (c.caller == Caller::theOtherThread)
                other.run ([&] { caller = std::this_thread::get_id(); call(); });
            else if (c.caller == Caller::anIdleOnlyThread)
                caller = onAnotherThread (call);
            else
                call();
            const auto told = caseHost.snapshot();
            EXPECT_EQ (told.size(), c.passes ? 3u : 0u);
            for (const auto& t : told)
                EXPECT_EQ (t.thread, caller);
        }
        fake = &host;
    }
}

// A block passes on what waited when it began; what other threads tell meanwhile (here, from inside
// the host's callbacks) waits for the next block.
TEST_F (HostCalls, ABlockPassesOnOnlyWhatWaitedWhenItBegan)
{
    hostCall (gate, effMainsChanged, 1);
    tellFromElsewhere ({ 1, 2, 3 });
    host.inside = [this] (int index)
    {
        if (index < 100)
            tellFromElsewhere ({ index + 10 });
    };
    processOnAudioThread();
    EXPECT_EQ (indexesOf (host.snapshot()), (std::vector<int> { 1, 2, 3 }));
    processOnAudioThread();
    EXPECT_EQ (indexesOf (host.snapshot()), (std::vector<int> { 1, 2, 3, 11, 12, 13 }));
}

namespace
{
    // Empty when every gesture of the calls ended, one at a time per entry; lastValues gets each
    // entry's last value.
    std::string unpairedGestures (const std::vector<Told>& told, const std::vector<float>& values,
                                  std::map<int, float>& lastValues)
    {
        std::map<int, int> open;
        for (size_t i = 0; i < told.size(); ++i)
        {
            const auto& t = told[i];
            auto& o = open[t.index];
            if (t.opcode == audioMasterBeginEdit && o++ != 0)
                return "a second begin of " + std::to_string (t.index);
            if (t.opcode == audioMasterEndEdit && o-- != 1)
                return "an end of " + std::to_string (t.index) + " without a begin";
            if (t.opcode == audioMasterAutomate)
                lastValues[t.index] = values[i];
        }
        for (const auto& [index, count] : open)
            if (count != 0)
                return "the gesture of " + std::to_string (index) + " never ended";
        return {};
    }
}

// A host that processes but calls nothing else (no idle, no other call) while others tell far more
// than the ring holds: what overflowed moves up with the blocks alone, and everything arrives.
TEST_F (HostCalls, WhatOverflowedMovesUpWithBlocksAlone)
{
    hostCall (gate, effMainsChanged, 1);
    const int entries = (int) HostCallGate::capacity / 3 + 200;
    std::map<int, float> told;
    onAnotherThread ([&]
    {
        for (int e = 0; e < entries; ++e)
        {
            tellHere (e, audioMasterBeginEdit);
            tellHere (e, audioMasterAutomate, (float) e / (float) entries);
            tellHere (e, audioMasterEndEdit);
            told[e] = (float) e / (float) entries;
        }
    });
    for (int b = 0; b < 4; ++b)
        processOnAudioThread();
    std::map<int, float> heard;
    EXPECT_EQ (unpairedGestures (host.snapshot(), host.values, heard), "");
    EXPECT_EQ (heard, told);
    EXPECT_EQ (host.count(), (size_t) entries * 3);
}

// A host that never listens for a long time (resumed, no block, no other call) while an editor
// drags three entries on and on: what waits stays within the ring and a few calls per entry, and when
// the host listens again each entry's gestures are paired and its last value arrives.
TEST_F (HostCalls, WhileNobodyListensWhatWaitsStaysBoundedKeepingPairsAndLastValues)
{
    hostCall (gate, effMainsChanged, 1);
    std::map<int, float> told;
    onAnotherThread ([&]
    {
        for (int drag = 0; drag < 20000; ++drag)
            for (int e = 0; e < 3; ++e)
            {
                tellHere (e, audioMasterBeginEdit);
                for (int step = 0; step < 4; ++step)
                    tellHere (e, audioMasterAutomate, told[e] = (float) (drag * 4 + step) / 100000.0f);
                tellHere (e, audioMasterEndEdit);
            }
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        // As the entry hands them over: in the numbers hosts speak.
        tellHere (0, HostOpcodes::audioMasterUpdateDisplay);
        tellHere (0, HostOpcodes::audioMasterUpdateDisplay);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    });
    nowMs += HostCallGate::stallMs * 3;
    for (int call = 0; call < 3; ++call)
        hostCall (gate, effEditIdle, 0);
    std::map<int, float> heard;
    const auto all = host.snapshot();
    EXPECT_EQ (unpairedGestures (all, host.values, heard), "");
    EXPECT_EQ (heard, told);
    EXPECT_LE (all.size(), HostCallGate::capacity + 3 * 7 + 1);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (std::count_if (all.begin(), all.end(), [] (const Told& t) { return t.opcode == HostOpcodes::audioMasterUpdateDisplay; }), 1);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// The processor learns from the gate when the host has heard a gesture's end: each end is counted
// as told before tell returns, and as passed only once the host's callback for it has returned, on
// whichever thread passes it on (the block's, a suspended host's own call, the close); an end joined
// into a later gesture's while waiting, or one that goes nowhere after the close, counts as passed.
TEST_F (HostCalls, GestureEndsAreCountedWhenToldAndWhenTheHostHasHeardThem)
{
    gate.countGestureEnds (8);
    const auto counts = [this] (int index) { return std::pair (gate.gestureEndsTold (index), gate.gestureEndsPassed (index)); };
    using Counts = std::pair<uint32_t, uint32_t>;
    hostCall (gate, effMainsChanged, 1);
    tellHere (3, audioMasterBeginEdit);
    tellHere (3, audioMasterEndEdit);
    tellHere (5, audioMasterAutomate);
    EXPECT_EQ (counts (3), Counts (1, 0));
    EXPECT_EQ (counts (5), Counts (0, 0));
    host.inside = [&] (int index) { if (index == 3) EXPECT_EQ (counts (3), Counts (1, 0)) << "counted before the host returned"; };
    processOnAudioThread();
    host.inside = nullptr;
    EXPECT_EQ (counts (3), Counts (1, 1));

    // Inside the block, at once.
    processOnAudioThread ([&] { tellHere (3, audioMasterEndEdit); EXPECT_EQ (counts (3), Counts (2, 2)); });

    // Suspended, at the host's next call in on a thread that may take it.
    hostCall (gate, effMainsChanged, 0);
    onAnotherThread ([&] { tellHere (3, audioMasterEndEdit); });
    EXPECT_EQ (counts (3), Counts (3, 2));
    hostCall (gate, effEditIdle, 0);
    EXPECT_EQ (counts (3), Counts (3, 3));

    // Behind a full ring, a gesture begun while the last one's end waits joins it: that end is
    // heard as the joined gesture's, and only the joined gesture's end is left to pass.
    onAnotherThread ([&]
    {
        for (size_t i = 0; i < HostCallGate::capacity; ++i)
            tellHere (6);
        tellHere (3, audioMasterBeginEdit);
        tellHere (3, audioMasterEndEdit);
        tellHere (3, audioMasterBeginEdit);
    });
    EXPECT_EQ (counts (3), Counts (4, 4));
    onAnotherThread ([&] { tellHere (3, audioMasterEndEdit); });
    EXPECT_EQ (counts (3), Counts (5, 4));
    for (int idle = 0; idle < 4 && gate.gestureEndsPassed (3) != 5; ++idle)
        hostCall (gate, effEditIdle, 0);
    EXPECT_EQ (counts (3), Counts (5, 5));

    // At the close, and after it from elsewhere (nowhere); outside the count, nothing.
    onAnotherThread ([&] { tellHere (3, audioMasterEndEdit); });
    gate.close();
    EXPECT_EQ (counts (3), Counts (6, 6));
    onAnotherThread ([&] { tellHere (3, audioMasterEndEdit); });
    EXPECT_EQ (counts (3), Counts (7, 7));
    tellHere (8, audioMasterEndEdit);
    EXPECT_EQ (counts (8), Counts (0, 0));
    EXPECT_EQ (counts (-1), Counts (0, 0));
}
