#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How every widget of the editor draws a line of text: the text stays inside its box and its
// component. A font taller than the box is made smaller; a line a little too wide is narrowed, a
// longer one ends with an ellipsis.
namespace TextFit
{
    // The font that fits a box of this height (the font itself when it fits).
    juce::Font fitHeight (juce::Font font, float boxHeight);

    // Draws text in box (within owner) with the graphics context's font and colour.
    void drawLine (juce::Graphics& g, const juce::Component& owner, const juce::String& text,
                   juce::Rectangle<float> box, juce::Justification justification);

    inline void drawLine (juce::Graphics& g, const juce::Component& owner, const juce::String& text,
                          juce::Rectangle<int> box, juce::Justification justification)
    {
        drawLine (g, owner, text, box.toFloat(), justification);
    }

    // Narrowing down to this width is still easy to read; beyond it the line is shortened.
    inline constexpr float narrowestScale = 0.85f;
}
