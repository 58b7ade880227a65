#include "support/TestSupport.h"

#include <cstdlib>

namespace juce
{
    // The framework's own one-step message dispatch (what a host's idle call drives).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testsupport
{
    // The data folder is named as the product's and does not exist yet, as on a first start.
    TempFolder::TempFolder() : parent (juce::File::createTempFile ("ombrel-data")),
                               data (parent.getChildFile ("Ombrel TZ5"))
    {
        parent.createDirectory();
    }

    TempFolder::~TempFolder()
    {
        parent.deleteRecursively();
    }

    UserFolder::UserFolder() : data (DataFolder::forCurrentUser())
    {
        data.folder().deleteRecursively();
    }

    UserFolder::~UserFolder()
    {
        data.folder().deleteRecursively();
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
