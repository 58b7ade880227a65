#pragma once

#include <juce_core/juce_core.h>

// Names the editor shows for the effect slots (sub-systems) and for the keyboard's physical controls.
struct ControlNames
{
    static juce::String getFxSlotName (int n);
    static juce::String getControllerSourceName (int n);
};
