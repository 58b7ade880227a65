#include <gtest/gtest.h>
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "testhost/VstTestHost.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Hosts call into the plug-in again from inside the plug-in's calls to them: an automation callback
// that idles the editor needs the framework's message thread, so the plug-in must hold nothing that
// thread may wait for while it calls the host.
namespace
{
    // Picks arrangements back to back on the host's own thread, the host idling the plug-in from each
    // automation callback there, then lets the plug-in report everything. Ends the process: 0 when all
    // of it returned, 2 when it was still waiting after the bound (a hang cannot be undone in-process).
    [[noreturn]] void pickArrangementsWhileTheHostCallsBack()
    {
        std::atomic<bool> done { false };
        std::thread watchdog ([&done]
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
            while (! done.load())
            {
                if (std::chrono::steady_clock::now() > end)
                {
                    std::fprintf (stderr, "the host's thread was still waiting after %d ms\n", testsupport::waitBoundMs);
                    std::fflush (stderr);
                    std::_Exit (2);
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        {
            VstTestHost host;
            if (! host.load (OMBREL_VST_PATH))
                std::_Exit (3);
            host.open();
            host.resume();
            host.idlesFromAutomation = true;
            for (int i = 0; i < 300; ++i)
                host.setProgram (i % 3);
            host.idleFor (300);
            host.unload();
        }
        done = true;
        watchdog.join();
        std::_Exit (0);
    }
}

TEST (HostCallingBack, ArrangementsPickedWhileTheHostCallsBackFromItsCallbacksNeverHang)
{
    testsupport::UserFolder home;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (pickArrangementsWhileTheHostCallsBack(), ::testing::ExitedWithCode (0), "");
}
