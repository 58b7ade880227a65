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
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! cond())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return cond();
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    void pumpFor (int ms)
    {
        pumpUntil ([] { return false; }, ms);
    }
}
