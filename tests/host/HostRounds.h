#pragma once

#include "support/TestSupport.h"
#include "testhost/VstTestHost.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// Rounds of a host's life that may hang, each run in a child process the test bounds.
namespace hostrounds
{
    inline constexpr int runs = 100;

    // Runs each of `rounds` rounds of a host's life in this process and ends it: 0 when every round
    // came back and passed, 1 when one failed (it says why), 2 when a round was still waiting after
    // the bound (a hang cannot be undone in-process).
    [[noreturn]] inline void runRoundsOrExit (const std::function<std::string (int round)>& round, int rounds = runs)
    {
        std::atomic<int> progress { 0 };
        std::atomic<bool> done { false };
        std::thread watchdog ([&]
        {
            int seen = -1;
            auto deadline = std::chrono::steady_clock::now();
            while (! done.load())
            {
                if (progress.load() != seen)
                {
                    seen = progress.load();
                    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
                }
                if (std::chrono::steady_clock::now() > deadline)
                {
                    std::fprintf (stderr, "round %d was still waiting after %d ms\n", seen, testsupport::waitBoundMs);
                    std::fflush (stderr);
                    std::_Exit (2);
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        int status = 0;
        for (int i = 0; i < rounds && status == 0; ++i, ++progress)
        {
            const auto failure = round (i);
            if (! failure.empty())
            {
                std::fprintf (stderr, "round %d: %s\n", i, failure.c_str());
                std::fflush (stderr);
                status = 1;
            }
        }
        done = true;
        watchdog.join();
        std::_Exit (status);
    }

    // Waits, without idling, until cond holds; false after the bound.
    inline bool waitWithoutIdling (const std::function<bool()>& cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
        while (! cond())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    // Has the plug-in report values while the host holds its lock, and idles and processes the plug-in
    // with the lock held, as the host's own threads do when they call in right as the plug-in reports:
    // what the plug-in tells the host waits for the block, on the host's own thread.
    inline void reportWhileTheHostHoldsItsLock (VstTestHost& host)
    {
        const auto held = host.holdCalls();
        host.setProgram (1);
        host.editorIdle();
        host.processSilence();
    }
}
