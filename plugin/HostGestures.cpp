#include "plugin/HostGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

uint32_t HostGestures::systemMilliseconds() noexcept
{
    return juce::Time::getMillisecondCounter();
}

bool HostGestures::anyButtonDown() noexcept
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}

HostGestures::HostGestures (Host& h, int parameters, Clock c, ButtonCheck b)
    : host (h), numParameters (std::max (0, parameters)), clock (c), buttonDown (b),
      holds (std::make_unique<EditorHold[]> ((size_t) numParameters + 1)),
      gestures ((size_t) numParameters + 1)
{
    opened.reserve ((size_t) numParameters + 1);
}

HostGestures::~HostGestures()
{
    stopTimer();
}

void HostGestures::begin (int index, Source source)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        auto& g = gestures[(size_t) index];
        g.touchedMs = clock();
        g.fromEditor = g.fromEditor || source == Source::editor;
        if (source == Source::editor)
            holds[(size_t) index].open = true;
        if (g.state == open)
            return;
        if (g.state == ending)
        {
            g.reopen = true;   // begun again by the thread that is telling the end
            return;
        }
        g.state = open;
        opened.push_back (index);
        // Started under the lock, so it never stops while a gesture is open.
        if (! isTimerRunning())
            startTimer ((int) quietMs / 5);
    }
    host.beginGesture (index);
}

void HostGestures::pointerDown() noexcept
{
    pointerIsDown = true;
}

void HostGestures::pointerUp()
{
    pointerIsDown = false;
    endDue (Check::pointerReleased);
}

void HostGestures::tick()
{
    endDue (Check::quietMoment);
}

bool HostGestures::isHeld (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return false;
    // In this order: a gesture closes only once the count of its end is in place.
    const auto& hold = holds[(size_t) index];
    if (hold.open.load())
        return true;
    return (int32_t) (host.gestureEndsHeard (index) - hold.releasedAt.load()) < 0;
}

void HostGestures::endDue (Check check)
{
    const auto now = clock();
    std::vector<int> due;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        // Held while a button is down after a press in the editor (a press whose release went to a
        // menu or another window is not held).
        const bool held = pointerIsDown.load() && buttonDown();
        for (auto it = opened.begin(); it != opened.end();)
        {
            auto& g = gestures[(size_t) *it];
            const bool quiet = now - g.touchedMs >= quietMs;
            if (! (g.fromEditor ? (check == Check::pointerReleased || (quiet && ! held)) : quiet))
            {
                ++it;
                continue;
            }
            g.state = ending;
            due.push_back (*it);
            it = opened.erase (it);
        }
        if (opened.empty() && due.empty())
            stopTimer();
    }
    if (due.empty())
        return;

    for (int index : due)
    {
        host.endGesture (index);
        // Counted when told; the host's writes stay held until it has heard it.
        auto& hold = holds[(size_t) index];
        if (hold.open.load())
            hold.releasedAt = host.gestureEndsTold (index);
    }

    std::vector<int> reopened;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        for (int index : due)
        {
            auto& g = gestures[(size_t) index];
            if (g.state != ending)
                continue;   // ended at the close meanwhile
            // A gesture the editor begins again holds on.
            holds[(size_t) index].open = g.reopen && g.fromEditor;
            if (g.reopen)
            {
                g.state = open;
                g.reopen = false;
                opened.push_back (index);
                reopened.push_back (index);
            }
            else
            {
                g = {};
            }
        }
    }
    for (int index : reopened)
        host.beginGesture (index);
}

void HostGestures::endAll()
{
    stopTimer();
    std::vector<int> stillOpen;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        stillOpen.swap (opened);
        for (int index : stillOpen)
            gestures[(size_t) index] = {};
    }
    for (int index : stillOpen)
        host.endGesture (index);
}
