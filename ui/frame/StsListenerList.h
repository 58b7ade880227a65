#pragma once

#include <juce_core/juce_core.h>
#include <algorithm>
#include <vector>

// The listener list that every widget and page keeps: adding is guarded and ignores a listener that is
// already present; notifying calls the newest listener first. Notification walks a copy, so a listener
// may add listeners while it is being called without invalidating the walk.
template <typename Listener>
class StsListenerList
{
public:
    void add (Listener* listener)
    {
        if (listener == nullptr)
            return;
        const juce::ScopedLock sl (lock);
        if (std::find (items.begin(), items.end(), listener) == items.end())
            items.push_back (listener);
    }

    std::vector<Listener*> snapshot() const
    {
        const juce::ScopedLock sl (lock);
        return items;
    }

    size_t size() const
    {
        const juce::ScopedLock sl (lock);
        return items.size();
    }

    // Calls fn on each listener, newest first; stops early when keepGoing() turns false (the
    // caller has been deleted by a listener).
    template <typename Fn, typename KeepGoing>
    void callNewestFirst (Fn&& fn, KeepGoing&& keepGoing) const
    {
        const auto copy = snapshot();
        for (auto i = copy.size(); i > 0; --i)
        {
            fn (copy[i - 1]);
            if (! keepGoing())
                return;
        }
    }

    template <typename Fn>
    void callNewestFirst (Fn&& fn) const
    {
        callNewestFirst (std::forward<Fn> (fn), [] { return true; });
    }

private:
    juce::CriticalSection lock;
    std::vector<Listener*> items;
};
