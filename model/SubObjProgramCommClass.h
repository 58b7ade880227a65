#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program edit's common sub-object; a place for listeners of the common part, no data of its own.
class SubObjProgramCommClass : public juce::Component,
                               public juce::ChangeBroadcaster
{
public:
    SubObjProgramCommClass() = default;
    ~SubObjProgramCommClass() override = default;
};
