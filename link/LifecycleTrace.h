#pragma once

#include <functional>
#include <juce_core/juce_core.h>

// Names the start-up and shutdown steps as they run, for whoever listens (diagnostics and tests).
// Nobody listens by default.
class LifecycleTrace
{
public:
    using Sink = std::function<void (const juce::String&)>;

    static void setSink (Sink newSink)
    {
        const juce::SpinLock::ScopedLockType sl (lock());
        sink() = std::move (newSink);
    }

    static void note (const juce::String& step)
    {
        Sink s;
        {
            const juce::SpinLock::ScopedLockType sl (lock());
            s = sink();
        }
        if (s)
            s (step);
    }

private:
    static juce::SpinLock& lock()  { static juce::SpinLock l; return l; }
    static Sink& sink()            { static Sink s; return s; }
};
