#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's shared image holder. The controller keeps one so that every editor of a processor
// draws from the same decoded artwork.
class StsResor : public juce::Component
{
public:
    StsResor() = default;
};
