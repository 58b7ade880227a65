#include <gtest/gtest.h>
#include "support/RealTimeProbe.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "testhost/VstTestHost.h"
#include "testhost/X11Session.h"
#include "HostReports.h"
#include "HostRounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <link.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <vector>
#include <thread>
#include "model/ParameterTable.h"
#include "plugin/HostOpcodes.h"

// Which threads the plug-in calls its host from. Some hosts keep their automation state only on the
// thread that processes the plug-in (our test host does too, by default: it ends the test at once
// when a report, a gesture's begin or end comes anywhere else while it processes); others take their
// one lock in their callbacks, or idle the plug-in from inside one. Nothing the plug-in tells the host
// without needing an answer comes from a thread of the plug-in's own.
namespace
{
    using namespace hostrounds;

    // What no host may get: a callback from a thread it never called in on.
    std::string foreignCallbacks (VstTestHost& host)
    {
        const auto foreign = host.takeForeignCallbacks();
        return foreign.empty() ? std::string()
                               : std::to_string (foreign.size()) + " callbacks from threads the host never called in on, first opcode "
                                     + std::to_string (foreign.front().opcode);
    }

    // Processes silent blocks, without idling, until cond holds; false after the bound.
    bool processUntil (VstTestHost& host, const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
        while (! cond())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            host.processSilence();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    bool heardMode (const std::vector<VstTestHost::AutomationRecord>& records)
    {
        return std::any_of (records.begin(), records.end(), [] (const auto& r)
        {
            return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode;
        });
    }

    // Empty when every gesture of the records ended and each value lies inside one of its index.
    std::string unpaired (const std::vector<VstTestHost::AutomationRecord>& records)
    {
        std::map<int, int> open;
        for (const auto& r : records)
        {
            auto& o = open[r.index];
            if (r.opcode == audioMasterBeginEdit && o++ != 0)
                return "a second begin of " + std::to_string (r.index);
            if (r.opcode == audioMasterEndEdit && o-- != 1)
                return "an end of " + std::to_string (r.index) + " without a begin";
            if (r.opcode == audioMasterAutomate && o != 1)
                return "a value of " + std::to_string (r.index) + " outside its gesture";
        }
        for (const auto& [index, count] : open)
            if (count != 0)
                return "the gesture of " + std::to_string (index) + " never ended";
        return {};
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

// Every round loads the plug-in and has it report values while the host holds its lock, idles and
// processes it with the lock held; then goes on idling and processing it.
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
        reportWhileTheHostHoldsItsLock (host);
        auto failure = pickArrangementsWhileIdling (host);
        host.unload();
        return failure.empty() ? foreignCallbacks (host) : failure;
    }), ::testing::ExitedWithCode (0), "");
}

// Every round has the plug-in report values as the host processes it, the host idling it from inside
// each of those callbacks; then the host idles and processes it on its own.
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
        if (! processUntil (host, [&host] { return ! host.takeAutomation().empty(); }))
            return "nothing was reported to the host";
        auto failure = pickArrangementsWhileIdling (host);
        host.unload();
        return failure.empty() ? foreignCallbacks (host) : failure;
    }), ::testing::ExitedWithCode (0), "");
}

namespace
{
    // A thread made with a stack size of the host's own, as hosts make their threads: one that ends
    // leaves its stack, and with it its id, to the next thread made with that size (the system keeps
    // the stacks of ended threads for the next ones, by size), so that a test can have an id handed on.
    class OwnStackThread
    {
    public:
        static constexpr size_t stackBytes = (size_t) 1 << 20;
        explicit OwnStackThread (std::function<void()> work) : job (std::move (work))
        {
            pthread_attr_t attributes;
            pthread_attr_init (&attributes);
            pthread_attr_setstacksize (&attributes, stackBytes);
            started = pthread_create (&handle, &attributes, [] (void* self) -> void*
            {
                static_cast<OwnStackThread*> (self)->job();
                return nullptr;
            }, this) == 0;
            pthread_attr_destroy (&attributes);
        }
        ~OwnStackThread() { join(); }
        OwnStackThread (const OwnStackThread&) = delete;
        OwnStackThread& operator= (const OwnStackThread&) = delete;
        bool joinable() const { return started; }
        void join()
        {
            if (started)
                pthread_join (handle, nullptr);
            started = false;
        }
    private:
        std::function<void()> job;
        pthread_t handle {};
        bool started = false;
    };

    // Idles the editor on a thread of its own, over and over, until stopped.
    class IdlingThread
    {
    public:
        explicit IdlingThread (VstTestHost& host) : thread ([this, &host] { idle (host); }) {}

        // Idles only on a thread where `first` holds (run there first). Threads are started until
        // one is, a bounded number; those where it does not stay until then, so that each next one
        // gets a stack (and with it an id) none of them holds.
        // Its threads are the host's own (OwnStackThread).
        IdlingThread (VstTestHost& host, const std::function<bool()>& first)
        {
            std::vector<std::unique_ptr<OwnStackThread>> others;
            std::promise<void> released;
            const auto release = released.get_future().share();
            for (int attempt = 0; attempt < 200 && own == nullptr; ++attempt)
            {
                std::promise<bool> chosen;
                auto candidate = std::make_unique<OwnStackThread> ([this, &host, &first, &chosen, release]
                {
                    const bool here = first();
                    chosen.set_value (here);
                    if (here)
                        idle (host);
                    else
                        release.wait();
                });
                if (! candidate->joinable())
                    break;
                if (chosen.get_future().get())
                    own = std::move (candidate);
                else
                    others.push_back (std::move (candidate));
            }
            released.set_value();
            others.clear();
        }
        ~IdlingThread() { stopNow(); }
        bool running() const { return thread.joinable() || own != nullptr; }
        void stopNow()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
            own.reset();
        }
        bool waitForIdles (int count) const
        {
            return waitWithoutIdling ([this, count] { return idles.load() >= count; });
        }
    private:
        void idle (VstTestHost& host)
        {
            while (! stop.load())
            {
                host.editorIdle();
                ++idles;
            }
        }
        std::atomic<bool> stop { false };
        std::atomic<int> idles { 0 };
        std::thread thread;
        std::unique_ptr<OwnStackThread> own;
    };

    // A block on each of `threads` threads of a pool, all alive together (so each has an id of its
    // own), one after the other.
    void processOnAPool (VstTestHost& host, int threads)
    {
        std::mutex turn;
        std::atomic<int> started { 0 };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back ([&]
            {
                ++started;
                while (started.load() < threads)
                    std::this_thread::yield();
                const std::lock_guard<std::mutex> one (turn);
                host.processSilence();
            });
        for (auto& t : pool)
            t.join();
    }

    // Processes silent blocks on a thread of its own, about one a millisecond, until stopped.
    class AudioThread
    {
    public:
        explicit AudioThread (VstTestHost& host) : thread ([this, &host]
        {
            while (! stop.load())
            {
                host.processSilence();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }) {}
        ~AudioThread() { stopNow(); }
        std::thread::id id() const { return thread.get_id(); }
        void stopNow()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}

// What the framework's thread reports (a program's values, their gestures) reaches every shape of
// host on a thread it calls in on and may take it on, in order, each gesture paired. Hosts that
// process hear it inside their blocks: one on an audio thread of its own that never idles, one that
// idled once and from then on only processes, one that processes without ever resuming the plug-in
// while its own thread idles its open editor. Hosts that do not process hear it on their own thread
// at calls that may take it: one that keeps the plug-in suspended and idles it, one that resumed it
// and runs no block, one that suspended it and idles it from a thread that does nothing else (which
// has no automation state: the test host fails a report there), one that keeps asking it questions
// (names, the chunk, canDo: the test host fails a report from inside one). However many threads the
// host has and whatever ids the system hands out again: a host whose thread that only idles got the
// id of its ended thread that made, resumed and processed the plug-in hears it on its own thread,
// never on that one; one that processed on twenty threads of a pool hears it at its own thread's
// idles once the blocks stop; one that made the plug-in on a scanner thread, switched and processed
// it on an audio thread, now asleep, and calls everything else on its own thread hears it there; one
// that runs the editor on a window thread of its own, with no state there (it opens, sizes and idles
// the editor, and loads programs there), never hears it on that thread.
TEST (HostThreads, ReportsReachEachShapeOfHostOnlyOnAThreadItCallsInOnPairedAndInOrder)
{
    enum class Shape { processesOnAnAudioThread, idledOnceThenOnlyProcesses, processesWithoutResuming,
                       suspendedAndIdling, resumedWithNoBlocks, suspendedWithAnIdleThreadApart, suspendedAndAsked,
                       idleThreadWithAnEndedMakersId, processedOnTwentyThreads, scannerAudioAndOwnThreads,
                       editorOnAWindowThreadWithoutState };
    const std::pair<Shape, const char*> shapes[] = {
        { Shape::processesOnAnAudioThread, "a host that processes on an audio thread and never idles" },
        { Shape::idledOnceThenOnlyProcesses, "a host that idled the plug-in once, then only processes it" },
        { Shape::processesWithoutResuming, "a host that processes without effMainsChanged while its own thread idles" },
        { Shape::suspendedAndIdling, "a host that keeps the plug-in suspended and idles it" },
        { Shape::resumedWithNoBlocks, "a host that resumed the plug-in, runs no block and idles it" },
        { Shape::suspendedWithAnIdleThreadApart, "a host that suspended the plug-in and idles it from a thread apart" },
        { Shape::suspendedAndAsked, "a host that keeps the plug-in suspended and asks it questions" },
        { Shape::idleThreadWithAnEndedMakersId, "a host whose idle-only thread has the id of its ended thread that made, resumed and processed" },
        { Shape::processedOnTwentyThreads, "a host that processed on twenty threads of a pool, then idles on its own" },
        { Shape::scannerAudioAndOwnThreads, "a host that makes on a scanner, switches and processes on an audio thread, asleep now, and idles on its own" },
        { Shape::editorOnAWindowThreadWithoutState, "a host that runs the editor and loads programs on a window thread without state" },
    };
    for (const auto& [shape, name] : shapes)
    {
        SCOPED_TRACE (name);
        testsupport::UserFolder home;
        VstTestHost host;
        host.editorThreadHasNoState = shape == Shape::editorOnAWindowThreadWithoutState;
        const auto makeAndOpen = [&host] { if (host.load (OMBREL_VST_PATH)) host.open(); };
        // Threads of the host's that are gone by the time the plug-in reports, or asleep.
        std::thread::id endedMaker;
        std::promise<void> wake;
        std::thread audioAsleep;
        if (shape == Shape::idleThreadWithAnEndedMakersId)
        {
            OwnStackThread maker ([&]
            {
                endedMaker = std::this_thread::get_id();
                makeAndOpen();
                host.resume();
                host.processSilence();
            });
            maker.join();
        }
        else if (shape == Shape::scannerAudioAndOwnThreads)
        {
            std::thread (makeAndOpen).join();
            std::promise<void> processed;
            audioAsleep = std::thread ([&host, &processed, asleep = wake.get_future()]
            {
                host.resume();
                host.processSilence();
                processed.set_value();
                asleep.wait();
            });
            processed.get_future().wait();
            // Everything else comes from the host's own thread: it shows the plug-in's names.
            host.parameterName (ParameterTable::playingMode);
            host.programName (0);
        }
        else
        {
            makeAndOpen();
        }
        ASSERT_NE (host.effect(), nullptr) << host.error();
        if (shape == Shape::processesOnAnAudioThread || shape == Shape::idledOnceThenOnlyProcesses
            || shape == Shape::resumedWithNoBlocks || shape == Shape::suspendedWithAnIdleThreadApart
            || shape == Shape::processedOnTwentyThreads || shape == Shape::editorOnAWindowThreadWithoutState)
            host.resume();
        if (shape == Shape::idledOnceThenOnlyProcesses)
            host.editorIdle();
        if (shape == Shape::suspendedWithAnIdleThreadApart || shape == Shape::editorOnAWindowThreadWithoutState)
        {
            host.processSilence();
            host.suspend();
        }
        if (shape == Shape::processedOnTwentyThreads)
            processOnAPool (host, 20);
        // The framework's loop runs in this host's idles (its editor is open), so what the loop
        // reports is made right there, on the host's own thread.
        X11Session x11;
        if (shape == Shape::processesWithoutResuming)
        {
            ASSERT_TRUE (x11.open()) << "needs a display (ctest runs this under Xvfb): " << x11.error();
            ASSERT_TRUE (host.openEditor (x11));
            host.processSilence();
        }
        host.processesWhileIdling = shape != Shape::resumedWithNoBlocks && shape != Shape::processedOnTwentyThreads
                                    && shape != Shape::scannerAudioAndOwnThreads;

        std::vector<VstTestHost::AutomationRecord> records;
        const auto heardAllPaired = [&]
        {
            for (const auto& r : host.takeAutomation())
                records.push_back (r);
            return heardMode (records) && unpaired (records).empty();
        };
        if (shape != Shape::editorOnAWindowThreadWithoutState)
            host.setProgram (1);
        std::thread::id expected = std::this_thread::get_id();
        bool inBlocks = true;
        switch (shape)
        {
            case Shape::processesOnAnAudioThread:
            {
                AudioThread audio (host);
                expected = audio.id();
                EXPECT_TRUE (waitWithoutIdling (heardAllPaired));
                break;
            }
            case Shape::idledOnceThenOnlyProcesses:
                EXPECT_TRUE (processUntil (host, heardAllPaired));
                break;
            case Shape::processesWithoutResuming:
            {
                AudioThread audio (host);
                expected = audio.id();
                host.processesWhileIdling = false;
                EXPECT_TRUE (host.idleUntil (heardAllPaired, testsupport::waitBoundMs));
                break;
            }
            case Shape::suspendedAndIdling:
            case Shape::resumedWithNoBlocks:
            case Shape::processedOnTwentyThreads:
            case Shape::scannerAudioAndOwnThreads:
                inBlocks = false;
                EXPECT_TRUE (host.idleUntil (heardAllPaired, testsupport::waitBoundMs));
                break;
            case Shape::suspendedWithAnIdleThreadApart:
            case Shape::idleThreadWithAnEndedMakersId:
            case Shape::editorOnAWindowThreadWithoutState:
            {
                inBlocks = false;
                // The idler with the ended maker's id starts once a thread has that id; the window
                // thread sizes the editor and loads the program there first.
                IdlingThread idler (host, [&host, &endedMaker, s = shape]
                {
                    if (s == Shape::idleThreadWithAnEndedMakersId)
                        return std::this_thread::get_id() == endedMaker;
                    if (s == Shape::editorOnAWindowThreadWithoutState)
                    {
                        int w = 0, h = 0;
                        host.editorRect (w, h);
                        host.setProgram (1);
                    }
                    return true;
                });
                ASSERT_TRUE (idler.running()) << "no thread started had the ended maker's id";
                EXPECT_TRUE (idler.waitForIdles (20));
                // The host's own thread comes back now and then, switching the plug-in off again.
                EXPECT_TRUE (waitWithoutIdling ([&]
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    host.suspend();
                    return heardAllPaired();
                }));
                break;
            }
            case Shape::suspendedAndAsked:
            {
                inBlocks = false;
                const auto asked = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
                char bypass[] = "bypass";
                while (std::chrono::steady_clock::now() < asked)
                {
                    host.parameterName (ParameterTable::playingMode);
                    host.getChunk (0);
                    host.dispatch (effCanDo, 0, 0, bypass);
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
                EXPECT_TRUE (host.idleUntil (heardAllPaired, testsupport::waitBoundMs));
                break;
            }
        }
        host.close();
        heardAllPaired();
        if (audioAsleep.joinable())
        {
            wake.set_value();
            audioAsleep.join();
        }

        EXPECT_EQ (unpaired (records), "");
        for (const auto& r : records)
        {
            EXPECT_EQ (r.thread, expected) << "opcode " << r.opcode << " of " << r.index;
            if (inBlocks)
                EXPECT_TRUE (inABlockWhileTheHostProcessed (r)) << "opcode " << r.opcode << " of " << r.index;
            else
                EXPECT_FALSE (r.whileProcessing) << "opcode " << r.opcode << " of " << r.index;
        }
        EXPECT_EQ (foreignCallbacks (host), "");
    }
}

// A host that idles the plug-in only while its editor is open (the framework runs its loop in those
// idles then, while an audio thread processes) and, once it closed the editor, only processes it,
// hears what the plug-in reports in its blocks.
TEST (HostThreads, AHostThatIdlesOnlyWhileTheEditorIsOpenHearsReportsInItsBlocksAfterClosingIt)
{
    testsupport::UserFolder home;
    X11Session x11;
    ASSERT_TRUE (x11.open()) << "needs a display (ctest runs this under Xvfb): " << x11.error();
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open();
    host.resume();
    ASSERT_TRUE (host.openEditor (x11));

    std::vector<VstTestHost::AutomationRecord> records;
    const auto heard = [&]
    {
        const auto taken = host.takeAutomation();
        records.insert (records.end(), taken.begin(), taken.end());
        return heardMode (taken);
    };
    {
        AudioThread audio (host);
        host.processesWhileIdling = false;
        host.editorIdle();
        host.setProgram (1);
        EXPECT_TRUE (host.idleUntil (heard, testsupport::waitBoundMs));
    }

    host.closeEditor();
    host.setProgram (0);
    EXPECT_TRUE (processUntil (host, heard));
    host.close();
    for (const auto& r : records)
        EXPECT_TRUE (inABlockWhileTheHostProcessed (r)) << "opcode " << r.opcode << " of " << r.index
                                                        << ", " << r.msSinceBlock << " ms after a block";
    EXPECT_EQ (foreignCallbacks (host), "");
}

// The editor's calls on two host threads, as a host idles its windows on a thread of its own while
// its main thread opens, closes and closes the plug-in: the framework runs its one message loop on
// whichever thread calls.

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

namespace
{
    // One round of a host that holds its one lock around its making of an instance on a loader
    // thread, and takes it in its callbacks, while its main thread closes another instance without it.
    // The instance to close has reports waiting (a program picked, the host idle since); the loader
    // takes the lock and begins making as the first thing the close tells reaches the host. A close
    // that told nothing (the reports not yet made) is tried again.
    std::string closeWithReportsWhileALoaderHoldsTheLock (std::recursive_mutex& hostLock)
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            VstTestHost closing, making;
            for (auto* host : { &closing, &making })
            {
                host->sharedLock = &hostLock;
                host->makesUnderSharedLock = true;
            }
            if (! closing.load (OMBREL_VST_PATH))
                return "could not load: " + closing.error();
            closing.open();
            closing.setProgram (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            std::atomic<bool> go { false }, holding { false };
            std::thread loader ([&]
            {
                while (! go.load())
                    std::this_thread::yield();
                const std::lock_guard<std::recursive_mutex> held (hostLock);
                holding = true;
                making.load (OMBREL_VST_PATH);
            });
            const auto self = std::this_thread::get_id();
            closing.onCallback = [&]
            {
                if (std::this_thread::get_id() != self || go.exchange (true))
                    return;
                while (! holding.load())
                    std::this_thread::yield();
            };
            closing.close();
            const bool told = go.exchange (true);
            loader.join();
            closing.onCallback = nullptr;
            if (making.effect() == nullptr)
                return "could not load: " + making.error();
            making.unload();
            closing.unload();
            if (told)
                return {};
        }
        return "no close had reports to tell";
    }
}

// Instances made and closed on several host threads at once: the framework's count of instances and
// its one message loop are the process's. Every round, with no other instance alive: two threads
// each make and close one; four threads do; a host that serialises with one lock (taken in its
// callbacks, the version query too) makes one on a loader thread, without the lock, while its main
// thread closes another under it; a host whose loader holds that lock around its making of one while
// its main thread, without it, closes another that still has reports for the host (the loader comes
// in as the first of them reaches the host).
TEST (HostThreads, MakingAndClosingOnSeveralHostThreadsAtOnceNeitherHangsNorCorrupts)
{
    enum class Shape { twoThreads, fourThreads, lockHostMakesWhileClosing, loaderHoldsTheLockWhileReportsCloseOut,
                       idlesOneWhileClosingAnother };
    const std::pair<Shape, const char*> shapes[] = {
        { Shape::twoThreads, "two threads make and close an instance each" },
        { Shape::fourThreads, "four threads make and close an instance each" },
        { Shape::lockHostMakesWhileClosing, "a lock host makes one on a loader thread while it closes another" },
        { Shape::loaderHoldsTheLockWhileReportsCloseOut, "a loader holds the host's lock making one while another closes with reports waiting" },
        { Shape::idlesOneWhileClosingAnother, "a thread idles one instance while another closes one without an editor" },
    };
    for (const auto& [shape, name] : shapes)
    {
        SCOPED_TRACE (name);
        testsupport::UserFolder home;
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (runRoundsOrExit ([shape = shape] (int) -> std::string
        {
            std::recursive_mutex hostLock;
            const auto makeAndClose = [&] (VstTestHost& host, std::atomic<int>& ready, int threads)
            {
                ++ready;
                while (ready.load() < threads) {}
                if (! host.load (OMBREL_VST_PATH))
                    return;
                host.open();
                host.unload();
            };
            std::atomic<int> ready { 0 };
            if (shape == Shape::loaderHoldsTheLockWhileReportsCloseOut)
                return closeWithReportsWhileALoaderHoldsTheLock (hostLock);
            if (shape == Shape::idlesOneWhileClosingAnother)
            {
                // The idles run the framework's loop on their thread, making it the loop's thread,
                // while the close asks which thread that is.
                VstTestHost idled, closed;
                if (! idled.load (OMBREL_VST_PATH) || ! closed.load (OMBREL_VST_PATH))
                    return "could not load: " + idled.error() + closed.error();
                idled.open();
                closed.open();
                {
                    IdlingThread idler (idled);
                    if (! idler.waitForIdles (2))
                        return "the idling thread never idled";
                    closed.unload();
                }
                idled.unload();
                return {};
            }
            if (shape != Shape::lockHostMakesWhileClosing)
            {
                const int threads = shape == Shape::twoThreads ? 2 : 4;
                std::vector<VstTestHost> hosts ((size_t) threads);
                std::vector<std::thread> running;
                for (auto& host : hosts)
                    running.emplace_back ([&] { makeAndClose (host, ready, threads); });
                for (auto& t : running)
                    t.join();
                for (auto& host : hosts)
                    if (! host.error().empty())
                        return "could not load: " + host.error();
                return {};
            }
            VstTestHost closing, making;
            closing.sharedLock = &hostLock;
            making.sharedLock = &hostLock;
            if (! closing.load (OMBREL_VST_PATH))
                return "could not load: " + closing.error();
            closing.open();
            std::thread loader ([&] { ++ready; while (ready.load() < 2) {} making.load (OMBREL_VST_PATH); });
            {
                const auto held = closing.holdCalls();
                ++ready;
                while (ready.load() < 2) {}
                closing.unload();
            }
            loader.join();
            if (making.effect() == nullptr)
                return "could not load: " + making.error();
            making.unload();
            return {};
        }, 20), ::testing::ExitedWithCode (0), "");
    }
}

// A host asks the size of an editor it has not opened (to make its window first, or never to open
// it): the plug-in answers it without building its editor, and the framework's message loop, which
// an editor built and never opened would keep stopped for every instance, goes on: another instance,
// processed without idles, hears what it reports.
TEST (HostThreads, ASizeQuestionWithoutAnOpenEditorLeavesEveryInstanceReporting)
{
    testsupport::UserFolder home;
    VstTestHost asked, other;
    ASSERT_TRUE (asked.load (OMBREL_VST_PATH)) << asked.error();
    ASSERT_TRUE (other.load (OMBREL_VST_PATH)) << other.error();
    asked.open();
    other.open();
    other.resume();
    int w = 0, h = 0;
    ASSERT_TRUE (asked.editorRect (w, h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (1028, 730));

    std::vector<VstTestHost::AutomationRecord> records;
    other.setProgram (1);
    EXPECT_TRUE (processUntil (other, [&]
    {
        for (const auto& r : other.takeAutomation())
            records.push_back (r);
        return heardMode (records);
    })) << "the other instance's reports never came";
    other.unload();
    asked.unload();
}

// Hosts process on threads they make as they please (pools, ids handed out again): the first call a
// thread makes into the plug-in, a block, a parameter's read or write, or a dispatcher's question a
// host asks while processing, allocates nothing, whichever thread made and resumed the instance and
// processed its first block. Writes of a value the parameter has and of another one alike.
TEST (HostThreads, AThreadThatNeverCalledInBeforeMakesItsFirstCallsWithoutAllocating)
{
    testsupport::UserFolder home;
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open (48000.0, 512);
    host.resume();
    host.processSilence();

    AEffect* const effect = host.effect();
    ASSERT_NE (effect->processDoubleReplacing, nullptr);
    std::vector<float> inL (512, 0.5f), inR = inL, outL = inL, outR = inL;
    std::vector<double> inLd (512, 0.5), inRd = inLd, outLd = inLd, outRd = inLd;
    float* ins[2] = { inL.data(), inR.data() };
    float* outs[2] = { outL.data(), outR.data() };
    double* insd[2] = { inLd.data(), inRd.data() };
    double* outsd[2] = { outLd.data(), outRd.data() };
    const int index = ParameterTable::playingMode;
    ASSERT_LT (index, effect->numParams);
    const float value = host.getParameter (index);
    // The other playing mode.
    const float other = value < 0.5f ? 1.0f : 0.0f;

    const std::pair<const char*, std::function<void()>> firstCalls[] = {
        { "a block", [&] { effect->processReplacing (effect, ins, outs, 512); } },
        { "a block of doubles", [&] { effect->processDoubleReplacing (effect, insd, outsd, 512); } },
        { "a parameter's read", [&] { (void) effect->getParameter (effect, index); } },
        { "a parameter's write of the value it has", [&] { effect->setParameter (effect, index, value); } },
        { "a parameter's write of another value", [&] { effect->setParameter (effect, index, other); } },
        { "a parameter's write back", [&] { effect->setParameter (effect, index, value); } },
        { "the tail's length asked", [&] { effect->dispatcher (effect, HostOpcodes::effGetTailSize, 0, 0, nullptr, 0.0f); } },
        { "a block, a write and a question", [&] { effect->processReplacing (effect, ins, outs, 512);
                                                   effect->setParameter (effect, index, value);
                                                   effect->dispatcher (effect, HostOpcodes::effGetTailSize, 0, 0, nullptr, 0.0f); } },
    };
    for (const auto& [what, firstCall] : firstCalls)
    {
        const std::function<void()>& call = firstCall;
        rtprobe::Counts counts;
        std::thread fresh ([&counts, &call]
        {
            VstTestHost::callsInOnThisThread();
            rtprobe::Scope probe;
            call();
            counts = probe.counts();
        });
        fresh.join();
        if (rtprobe::available())
        {
            EXPECT_EQ (counts.allocations, 0) << what << " as a new thread's first call";
        }
        host.processSilence();
    }
    EXPECT_EQ (host.getParameter (index), value);
    EXPECT_EQ (foreignCallbacks (host), "");
}

// What the plug-in keeps per thread is in the block each thread gets as it starts (the library is
// marked for static TLS), not in one the loader makes, with malloc, at the thread's first touch:
// there before a new thread has called the plug-in at all.
TEST (HostThreads, ThePlugInsPerThreadValuesAreThereOnAThreadBeforeItCallsIn)
{
    testsupport::UserFolder home;
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open (48000.0, 512);

    struct Found
    {
        bool seen = false;
        size_t module = 0;
        void* block = nullptr;
    } found;
    std::thread fresh ([&found]
    {
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
        {
            auto& f = *static_cast<Found*> (data);
            if (info->dlpi_name != nullptr && std::strcmp (info->dlpi_name, OMBREL_VST_PATH) == 0)
                f = { true, info->dlpi_tls_modid, info->dlpi_tls_data };
            return 0;
        }, &found);
    });
    fresh.join();
    ASSERT_TRUE (found.seen);
    ASSERT_NE (found.module, 0u) << "the plug-in keeps nothing per thread";
    EXPECT_NE (found.block, nullptr) << "the plug-in's per-thread block is made at a thread's first touch";
}
