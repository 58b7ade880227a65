#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's skin holder, kept by the controller for the life of the processor.
class FeelAndLook : public juce::Component
{
public:
    FeelAndLook() = default;
};
