#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


// The tab bar's menu button (three bars); a click reports command 128.
class AppSetBarBut : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    AppSetBarBut();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    int command = 0;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSetBarBut)
};
