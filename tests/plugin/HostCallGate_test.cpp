#include <gtest/gtest.h>
#include "plugin/HostCallGate.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Which thread tells the host what. The thread that runs the tests is the host's own (it calls in);
// threads started here are threads the host never called in on, as the framework's message thread is.
namespace
{
    struct Told
    {
        int index = 0;
        std::thread::id thread;
        bool operator== (const Told&) const = default;
    };

    // A host that records what it is told and, when asked, takes its one lock to do so (recursive,
    // as the host's own thread may be told things while it holds it).
    struct FakeHost
    {
        std::mutex recordLock;
        std::vector<Told> told;
        std::recursive_mutex hostLock;
        bool takesLock = false;
        std::atomic<int> waitingForLock { 0 }, inside { 0 };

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
        auto& host = *fake;
        ++host.inside;
        {
            std::unique_lock<std::recursive_mutex> serialised;
            if (host.takesLock)
            {
                ++host.waitingForLock;
                serialised = std::unique_lock<std::recursive_mutex> (host.hostLock);
                --host.waitingForLock;
            }
            if (opcode == audioMasterAutomate)
            {
                const std::lock_guard<std::mutex> g (host.recordLock);
                host.told.push_back ({ index, std::this_thread::get_id() });
            }
        }
        --host.inside;
        return 1;
    }

    class HostCalls : public ::testing::Test
    {
    protected:
        HostCalls()    { fake = &host; HostCallGate::noteHostCall(); }
        ~HostCalls() override  { gate.close(); fake = nullptr; }

        void tellHere (int index)   { gate.tell (&fakeHostCallback, nullptr, audioMasterAutomate, index, 0, 0.5f); }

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

        static bool waitFor (const std::function<bool()>& cond)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
            while (! cond())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::yield();
            }
            return true;
        }

        bool waitForCount (size_t n)   { return waitFor ([this, n] { return host.count() >= n; }); }

        // Until the courier is in the host's callback, waiting for the host's lock.
        bool waitForCourierInHost()    { return waitFor ([this] { return host.waitingForLock.load() == 1; }); }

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

TEST_F (HostCalls, TheHostsThreadsTellAtOnceAndOthersThroughTheCourierInOrder)
{
    tellHere (1);
    EXPECT_EQ (host.snapshot(), (std::vector<Told> { { 1, hostThread } }));

    const auto other = tellFromElsewhere ({ 2, 3, 4 });
    ASSERT_TRUE (waitForCount (4));
    const auto told = host.snapshot();
    EXPECT_EQ (indexesOf (told), (std::vector<int> { 1, 2, 3, 4 }));
    for (size_t i = 1; i < told.size(); ++i)
    {
        EXPECT_NE (told[i].thread, hostThread);
        EXPECT_NE (told[i].thread, other);
    }
}

// While the editor is open the framework's loop runs in the host's idles: what other threads tell
// waits for them. Once it is closed, the courier passes it on for a host that has not idled the
// plug-in without an editor.
TEST_F (HostCalls, WhileTheEditorIsOpenOthersWaitForTheHostsIdles)
{
    gate.setEditorOpen (true);
    gate.idleBegins();
    tellFromElsewhere ({ 1 });
    EXPECT_EQ (host.count(), 0u);   // the telling thread has gone: nothing else passes it on
    gate.passWaiting();
    EXPECT_EQ (host.snapshot(), (std::vector<Told> { { 1, hostThread } }));

    gate.setEditorOpen (false);
    const auto other = tellFromElsewhere ({ 2 });
    ASSERT_TRUE (waitForCount (2));
    EXPECT_NE (host.snapshot()[1].thread, hostThread);
    EXPECT_NE (host.snapshot()[1].thread, other);
}

TEST_F (HostCalls, OnceTheHostIdlesWithoutAnEditorOthersWaitForItsIdles)
{
    tellFromElsewhere ({ 1 });
    ASSERT_TRUE (waitForCount (1));   // through the courier

    gate.idleBegins();
    tellFromElsewhere ({ 2, 3 });
    EXPECT_EQ (host.count(), 1u);
    // A call of the host's own thread waits behind them, then all go in order on the host's thread
    // at its next idle (once the courier has let go of the first).
    tellHere (4);
    ASSERT_TRUE (waitFor ([this] { gate.passWaiting(); return host.count() == 4; }));

    // Opening and closing the editor changes nothing of that.
    gate.setEditorOpen (true);
    gate.setEditorOpen (false);
    tellFromElsewhere ({ 5 });
    EXPECT_EQ (host.count(), 4u);
    gate.passWaiting();
    const auto told = host.snapshot();
    EXPECT_EQ (indexesOf (told), (std::vector<int> { 1, 2, 3, 4, 5 }));
    for (size_t i = 1; i < told.size(); ++i)
        EXPECT_EQ (told[i].thread, hostThread);
}

// A host that holds its lock while it idles the plug-in, as the courier's call waits for that lock:
// the idle goes on without passing anything on (the courier's call comes first), and the next does.
TEST_F (HostCalls, AnIdleUnderTheHostsLockDoesNotWaitForTheCourier)
{
    host.takesLock = true;
    {
        const std::lock_guard<std::recursive_mutex> held (host.hostLock);
        tellFromElsewhere ({ 1 });
        ASSERT_TRUE (waitForCourierInHost());
        gate.idleBegins();
        tellFromElsewhere ({ 2 });
        tellHere (3);
        gate.passWaiting();
    }
    ASSERT_TRUE (waitFor ([this] { gate.passWaiting(); return host.count() == 3; }));
    const auto told = host.snapshot();
    EXPECT_EQ (indexesOf (told), (std::vector<int> { 1, 2, 3 }));
    EXPECT_NE (told[0].thread, hostThread);
    EXPECT_EQ (told[1].thread, hostThread);
    EXPECT_EQ (told[2].thread, hostThread);
}

TEST_F (HostCalls, ClosingPassesOnWhatWaitsAndLaterCallsGoAtOnce)
{
    gate.idleBegins();
    tellFromElsewhere ({ 1, 2 });
    gate.close();
    EXPECT_EQ (host.snapshot(), (std::vector<Told> { { 1, hostThread }, { 2, hostThread } }));

    const auto other = tellFromElsewhere ({ 3 });
    EXPECT_EQ (host.snapshot().back(), (Told { 3, other }));
}

// A host that closes the plug-in holding the lock its callback waits for: the close goes on after a
// bounded wait, and the courier ends once the host lets its call go.
TEST_F (HostCalls, ACloseUnderTheHostsLockDoesNotWaitForTheCourierForLong)
{
    host.takesLock = true;
    {
        const std::lock_guard<std::recursive_mutex> held (host.hostLock);
        tellFromElsewhere ({ 1 });
        ASSERT_TRUE (waitForCourierInHost());
        gate.close();
        EXPECT_EQ (host.count(), 0u);
    }
    ASSERT_TRUE (waitForCount (1));
    ASSERT_TRUE (waitFor ([this] { return host.inside.load() == 0; }));
}
