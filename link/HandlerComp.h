#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Carries "device-side parameter changes are waiting" to the processor as a change message.
class HandlerComp : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    HandlerComp() = default;
};
