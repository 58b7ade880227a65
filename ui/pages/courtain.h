#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark veil over a key-zone row whose zone is not active: it dims the row and takes its clicks.
class courtain : public juce::Component, public juce::ChangeBroadcaster
{
public:
    void paint (juce::Graphics& g) override          { g.fillAll (juce::Colour (0x99000000)); }
    void mouseDown (const juce::MouseEvent&) override { sendChangeMessage(); }
};
