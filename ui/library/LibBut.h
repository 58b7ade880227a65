#pragma once

#include "ui/frame/StsListenerList.h"
#include "ui/library/LibButListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The library manager's push button: artwork, a label and a numeric id. It fires on the press, so
// a release outside the button still counts.
class LibBut : public juce::Component
{
public:
    LibBut (const juce::String& label, int id, float fontHeight);

    void addListener (LibButListener* listener)   { listeners.add (listener); }

    int getId() const noexcept                        { return id; }
    const juce::String& getLabel() const noexcept     { return label; }
    void setLabel (const juce::String& text);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Presses the button as a mouse press does.
    void press();

private:
    StsListenerList<LibButListener> listeners;
    juce::String label;
    int id;
    float fontHeight;
    juce::Image body, cap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibBut)
};
