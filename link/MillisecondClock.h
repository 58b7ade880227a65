#pragma once

#include <juce_core/juce_core.h>

// The two clocks that stamp sends to the keyboard: the millisecond counter for immediate sends and
// the high-resolution counter for sends that carry the output delay. Both count from the same origin.
// Tests hand the port controller a clock of their own so that stamps are exact.
class MillisecondClock
{
public:
    virtual ~MillisecondClock() = default;
    virtual juce::uint32 millisecondCounter()  { return juce::Time::getMillisecondCounter(); }
    virtual double millisecondCounterHiRes()   { return juce::Time::getMillisecondCounterHiRes(); }

    static MillisecondClock& system()
    {
        static MillisecondClock clock;
        return clock;
    }
};
