#include <gtest/gtest.h>
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "testhost/VstTestHost.h"
#include "testhost/X11Session.h"
#include "HostRounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include "model/ParameterTable.h"

// Which threads the plug-in calls its host from, and hosts that hang when it calls from the wrong
// one. Without an open editor the framework's own message thread runs between the host's calls; the
// framework stops it, and waits for it, whenever the host idles the plug-in. A host that takes its one
// lock in its callbacks, or idles the plug-in from inside one, then waits for a thread that waits for it.
namespace
{
    using namespace hostrounds;

    // What a host that has begun to idle the plug-in may not get: a callback from a thread it never
    // called in on, once one of its idles has returned.
    std::string foreignAfterIdling (VstTestHost& host)
    {
        int count = 0;
        std::string first;
        for (const auto& c : host.takeForeignCallbacks())
            if (c.idlesBefore > 0 && count++ == 0)
                first = "opcode " + std::to_string (c.opcode) + " after " + std::to_string (c.idlesBefore) + " idles";
        return count == 0 ? std::string() : std::to_string (count) + " callbacks from threads the host never called in on, first "
                                            + first;
    }

    // Picks arrangements and idles the plug-in until the host has heard the playing mode of each.
    std::string pickArrangementsWhileIdling (VstTestHost& host)
    {
        for (int pick = 0; pick < 3; ++pick)
        {
            host.setProgram (pick % 2);
            const bool reported = host.idleUntil ([&host]
            {
                const auto records = host.takeAutomation();
                return std::any_of (records.begin(), records.end(), [] (const auto& r)
                {
                    return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode;
                });
            }, testsupport::waitBoundMs);
            if (! reported)
                return "the playing mode never reached the host while it idled";
        }
        return {};
    }
}

// Every round loads the plug-in, has it report values from the framework's thread while the host
// holds its lock, and idles the plug-in with the lock held, as the host's own thread does when it
// idles right as the plug-in reports; then goes on idling it.
TEST (HostThreads, AHostThatTakesItsOneLockInItsCallbacksNeverHangs)
{
    testsupport::UserFolder home;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (runRoundsOrExit ([] (int) -> std::string
    {
        VstTestHost host;
        host.serialisesCalls = true;
        if (! host.load (OMBREL_VST_PATH))
            return "could not load: " + host.error();
        host.open();
        host.resume();
        if (auto failure = reportWhileTheHostHoldsItsLock (host); ! failure.empty())
            return failure;
        auto failure = pickArrangementsWhileIdling (host);
        host.unload();
        return failure.empty() ? foreignAfterIdling (host) : failure;
    }), ::testing::ExitedWithCode (0), "");
}

// Every round has the plug-in report values before the host first idles it, the host idling it from
// inside each of those callbacks on whatever thread they come; then the host idles it on its own.
TEST (HostThreads, AHostThatIdlesFromInsideItsCallbacksNeverHangs)
{
    testsupport::UserFolder home;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (runRoundsOrExit ([] (int) -> std::string
    {
        VstTestHost host;
        host.idlesFromAnyCallback = true;
        if (! host.load (OMBREL_VST_PATH))
            return "could not load: " + host.error();
        host.open();
        host.resume();
        host.setProgram (1);
        if (! waitWithoutIdling ([&host] { return ! host.takeAutomation().empty(); }))
            return "nothing was reported to the host";
        auto failure = pickArrangementsWhileIdling (host);
        host.unload();
        return failure.empty() ? foreignAfterIdling (host) : failure;
    }), ::testing::ExitedWithCode (0), "");
}

// What the plug-in reports reaches the host whether it idles the plug-in or not, each gesture it
// begins ends, and once the host idles the plug-in everything comes on the host's own threads.
TEST (HostThreads, ReportsReachHostsThatIdleAndHostsThatDoNotWithGesturesPaired)
{
    for (const bool idles : { true, false })
    {
        SCOPED_TRACE (idles ? "a host that idles the plug-in" : "a host that never idles it");
        testsupport::UserFolder home;
        VstTestHost host;
        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
        host.open();
        host.resume();
        if (idles)
            host.editorIdle();

        std::vector<VstTestHost::AutomationRecord> records;
        const auto heardMode = [&]
        {
            for (const auto& r : host.takeAutomation())
                records.push_back (r);
            return std::any_of (records.begin(), records.end(), [] (const auto& r)
            {
                return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode;
            });
        };
        host.setProgram (1);
        // A host that idles the plug-in is busy elsewhere for a moment while the framework's thread
        // runs: what the plug-in reports meanwhile waits for the host's next idle.
        if (idles)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_TRUE (idles ? host.idleUntil (heardMode, testsupport::waitBoundMs) : waitWithoutIdling (heardMode));

        host.close();
        for (const auto& r : host.takeAutomation())
            records.push_back (r);
        std::map<int, int> open;
        for (const auto& r : records)
        {
            if (r.opcode == audioMasterBeginEdit)
            {
                EXPECT_EQ (open[r.index]++, 0) << "a second begin of " << r.index;
            }
            else if (r.opcode == audioMasterEndEdit)
            {
                EXPECT_EQ (open[r.index]--, 1) << "an end of " << r.index << " without a begin";
            }
        }
        for (const auto& [index, count] : open)
            EXPECT_EQ (count, 0) << "the gesture of " << index << " never ended";
        if (idles)
        {
            EXPECT_EQ (foreignAfterIdling (host), "");
        }
    }
}

// A host that idles the plug-in only while its editor is open (the framework runs its loop in those
// idles then) hears what the plug-in reports there on its own thread, and after closing the editor
// still hears it without idling, as before.
TEST (HostThreads, AHostThatIdlesOnlyWhileTheEditorIsOpenHearsReportsAfterClosingIt)
{
    testsupport::UserFolder home;
    X11Session x11;
    ASSERT_TRUE (x11.open()) << "needs a display (ctest runs this under Xvfb): " << x11.error();
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open();
    host.resume();
    ASSERT_TRUE (host.openEditor (x11));

    const auto heardMode = [&host]
    {
        const auto records = host.takeAutomation();
        return std::any_of (records.begin(), records.end(), [] (const auto& r)
        {
            return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode;
        });
    };
    host.editorIdle();
    host.setProgram (1);
    EXPECT_TRUE (host.idleUntil (heardMode, testsupport::waitBoundMs));
    EXPECT_EQ (foreignAfterIdling (host), "");

    host.closeEditor();
    host.setProgram (0);
    EXPECT_TRUE (waitWithoutIdling (heardMode));
    host.close();
}

// A host that closes and lets go of the plug-in while it holds the lock a report of the plug-in's
// waits for in its callback: once the host lets that report through, it returns into code still there.
TEST (HostThreads, AHostThatUnloadsThePluginUnderItsLockWhileAReportWaitsForItSurvives)
{
    testsupport::UserFolder home;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT ({
        int status = 0;
        {
            VstTestHost host;
            host.serialisesCalls = true;
            if (! host.load (OMBREL_VST_PATH))
                std::_Exit (3);
            host.open();
            host.resume();
            {
                const auto held = host.holdCalls();
                host.setProgram (1);
                if (! waitWithoutIdling ([&host] { return host.callbacksWaitingForCalls() > 0; }))
                    status = 1;
                host.unload();
            }
            // The waiting report now goes through the host and back.
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
        }
        std::_Exit (status);
    }, ::testing::ExitedWithCode (0), "");
}

// The editor's calls on two host threads, as a host idles its windows on a thread of its own while
// its main thread opens, closes and closes the plug-in: the framework runs its one message loop on
// whichever thread calls.
namespace
{
    // Idles the editor on a thread of its own, over and over, until stopped.
    class IdlingThread
    {
    public:
        explicit IdlingThread (VstTestHost& host) : thread ([this, &host]
        {
            while (! stop.load())
            {
                host.editorIdle();
                ++idles;
            }
        }) {}
        ~IdlingThread() { stopNow(); }
        void stopNow()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
        bool waitForIdles (int count) const
        {
            return waitWithoutIdling ([this, count] { return idles.load() >= count; });
        }
    private:
        std::atomic<bool> stop { false };
        std::atomic<int> idles { 0 };
        std::thread thread;
    };
}

// Every round opens the editor, idles it on another thread, and closes the plug-in with the editor
// still open on the thread that opened it.
TEST (HostThreads, AHostThatClosesThePluginWithItsEditorOpenOnAnotherThreadThanItIdlesCloses)
{
    testsupport::UserFolder home;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (runRoundsOrExit ([] (int) -> std::string
    {
        X11Session x11;
        if (! x11.open())
            return "needs a display (ctest runs this under Xvfb): " + x11.error();
        VstTestHost host;
        if (! host.load (OMBREL_VST_PATH))
            return "could not load: " + host.error();
        host.open();
        host.resume();
        if (! host.openEditor (x11))
            return "the editor did not open";
        {
            IdlingThread idler (host);
            if (! idler.waitForIdles (3))
                return "the idling thread never idled";
        }
        host.closeWithEditorOpen();
        host.unload();
        return {};
    }, 3), ::testing::ExitedWithCode (0), "");
}

// Every round opens and closes the editor on the host's main thread while another thread idles it
// all the while; two threads in the window system's library at once deadlock or crash there.
TEST (HostThreads, AHostThatIdlesTheEditorOnOneThreadWhileItOpensItOnAnotherNeitherHangsNorCrashes)
{
    testsupport::UserFolder home;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (([]
    {
        X11Session x11;
        VstTestHost host;
        if (! x11.open() || ! host.load (OMBREL_VST_PATH))
            std::_Exit (3);
        host.open();
        host.resume();
        runRoundsOrExit ([&] (int) -> std::string
        {
            IdlingThread idler (host);
            if (! idler.waitForIdles (1))
                return "the idling thread never idled";
            if (! host.openEditor (x11))
                return "the editor did not open";
            if (! idler.waitForIdles (3))
                return "the idling thread stopped idling";
            host.closeEditor();
            return {};
        });
    }()), ::testing::ExitedWithCode (0), "");
}
