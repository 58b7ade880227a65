#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Lives only while one bank is loaded; never shown.
class Factory_Banks_TZ5 : public juce::Component
{
public:
    Factory_Banks_TZ5() = default;
    void paint (juce::Graphics& g) override   { g.fillAll (juce::Colours::white); }
    void resized() override {}
};
