#include <gtest/gtest.h>
#include "plugin/HostCallGate.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
        std::function<void (int index)> inside;

        std::vector<Told> snapshot()
        {
            const std::lock_guard<std::mutex> g (recordLock);
            return told;
        }

        size_t count()   { return snapshot().size(); }
    };

    FakeHost* fake = nullptr;

    VstIntPtr fakeHostCallback (AEffect*, int opcode, int index, VstIntPtr, void*, float)
    {
        {
            const std::lock_guard<std::mutex> g (fake->recordLock);
            fake->told.push_back ({ opcode, index, std::this_thread::get_id() });
        }
        if (fake->inside)
            fake->inside (index);
        return 1;
    }

    class HostCalls : public ::testing::Test
    {
    protected:
        HostCalls()            { fake = &host; }
        ~HostCalls() override  { gate.close(); fake = nullptr; }

        void tellHere (int index, int opcode = audioMasterAutomate)
        {
            gate.tell (&fakeHostCallback, nullptr, opcode, index, 0, 0.5f);
        }

        // Tells the indexes from a thread the host never called in on; returns that thread's id.
        std::thread::id tellFromElsewhere (std::vector<int> indexes)
        {
            std::thread::id id;
            std::thread other ([&]
            {
                id = std::this_thread::get_id();
                for (int index : indexes)
                    tellHere (index);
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
        HostCallGate gate;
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
    gate.setProcessing (true);
    tellHere (1, audioMasterBeginEdit);
    tellFromElsewhere ({ 2, 3 });
    tellHere (4, audioMasterEndEdit);
    gate.passWaiting();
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
    gate.passWaiting();
    EXPECT_EQ (host.snapshot(), (std::vector<Told> { { audioMasterAutomate, 1, hostThread }, { audioMasterAutomate, 2, hostThread } }));

    gate.setProcessing (true);
    tellFromElsewhere ({ 3 });
    gate.passWaiting();
    EXPECT_EQ (host.count(), 2u);

    gate.setProcessing (false);
    gate.passWaiting();
    EXPECT_EQ (indexesOf (host.snapshot()), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (host.snapshot().back().thread, hostThread);
}

// Threads telling at once (the message thread, the keyboard's input thread, the host's window
// thread), far more than the ring holds, while the host processes and calls in: every call reaches
// the host once, on its audio thread, each thread's in its order.
TEST_F (HostCalls, ManyThreadsBeyondTheRingLoseNothingAndKeepEachThreadsOrder)
{
    constexpr int threads = 4, each = (int) HostCallGate::capacity * 2;
    gate.setProcessing (true);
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
        gate.passWaiting();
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
    gate.setProcessing (true);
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
    gate.setProcessing (true);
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

// The processor learns from the gate when the host has heard a gesture's end: each end is counted
// as told before tell returns, and as passed only once the host's callback for it has returned, on
// whichever thread passes it on (the block's, a suspended host's own call, the close), also for an
// end that goes nowhere after the close.
TEST_F (HostCalls, GestureEndsAreCountedWhenToldAndWhenTheHostHasHeardThem)
{
    gate.countGestureEnds (8);
    const auto counts = [this] (int index) { return std::pair (gate.gestureEndsTold (index), gate.gestureEndsPassed (index)); };
    using Counts = std::pair<uint32_t, uint32_t>;
    gate.setProcessing (true);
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

    // Suspended, at the host's next call in.
    gate.setProcessing (false);
    std::thread ([&] { gate.tell (&fakeHostCallback, nullptr, audioMasterEndEdit, 3, 0, 0.0f); }).join();
    EXPECT_EQ (counts (3), Counts (3, 2));
    gate.passWaiting();
    EXPECT_EQ (counts (3), Counts (3, 3));

    // At the close, and after it from elsewhere (nowhere); outside the count, nothing.
    tellHere (3, audioMasterEndEdit);
    gate.close();
    EXPECT_EQ (counts (3), Counts (4, 4));
    std::thread ([&] { gate.tell (&fakeHostCallback, nullptr, audioMasterEndEdit, 3, 0, 0.0f); }).join();
    EXPECT_EQ (counts (3), Counts (5, 5));
    tellHere (8, audioMasterEndEdit);
    EXPECT_EQ (counts (8), Counts (0, 0));
    EXPECT_EQ (counts (-1), Counts (0, 0));
}
