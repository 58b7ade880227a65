#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one-line text label: a text in a given face, height and colour, centred in the bounds,
// optionally on a dark box with an outline. A press strictly inside it sends a change message.
class StsLabel : public juce::Component, public juce::ChangeBroadcaster
{
public:
    StsLabel() = default;

    // Stores the text and the font; centred, plain. Does not repaint (owners call it before showing).
    void setFontSpec (const juce::String& text, const juce::String& typefaceName, float fontHeight, juce::Colour textColour);
    void setText (const juce::String& text);
    // The read-out look: a filled box with an outline.
    void setBoxColours();

    const juce::String& getText() const noexcept { return text; }
    int getBoxStyle() const noexcept { return boxStyle; }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;

private:
    juce::String text, typefaceName;
    float fontHeight = 12.0f;
    juce::Colour textColour { 0xffffffff };
    juce::Justification justification { juce::Justification::centred };
    int fontStyle = juce::Font::plain;
    int boxStyle = 0;
    juce::Colour boxFillColour { 0xff282828 }, boxOutlineColour { 0xff575757 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsLabel)
};
