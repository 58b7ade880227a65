#include "support/TestSupport.h"

#include <cstdlib>

namespace juce
{
    // The framework's own one-step message dispatch (what a host's idle call drives).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testsupport
{
    TempHome::TempHome()
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        folder = juce::File::createTempFile ("home");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    TempHome::~TempHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File TempHome::dataFolder() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5");
    }

    bool pumpUntil (const std::function<bool()>& cond, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        if (cond())
            return true;
        for (;;)
        {
            // Everything already queued is delivered before the clock is read, so that a short pump
            // on a loaded machine still hands over what was posted before it started.
            // (A bounded batch: a source that posts without pause cannot hold the pump forever.)
            int dispatched = 0;
            while (dispatched < 10000 && juce::dispatchNextMessageOnSystemQueue (true))
            {
                ++dispatched;
                if (cond())
                    return true;
            }
            if (cond())
                return true;
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (dispatched == 0)
                juce::Thread::sleep (1);
        }
    }

    void pumpFor (int ms)
    {
        pumpUntil ([] { return false; }, ms);
    }
}
