#pragma once

#include <juce_core/juce_core.h>

// Opens an input (kind 1) or output (kind 0) device of the port controller by index.
class MIDI_OUTListener
{
public:
    virtual ~MIDI_OUTListener() = default;
    virtual void openDevice (int deviceKind, int deviceIndex) = 0;
    virtual void stringMessage (const juce::String& text) = 0;
};
