#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One of the two wooden end cheeks at the editor's left and right edges.
class WoodSide : public juce::Component
{
public:
    explicit WoodSide (int side);
    ~WoodSide() override;

    void paint (juce::Graphics& g) override;

    const int side;

private:
    juce::Image sideImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WoodSide)
};
