/*
 * Clips a line to both its box and its component, then shrinks the font to the box height. A line
 * that is still too wide is either narrowed horizontally or left for drawText to end with an
 * ellipsis.
 */
#include "ui/frame/TextFit.h"

namespace TextFit
{
    juce::Font fitHeight (juce::Font font, float boxHeight)
    {
        if (boxHeight > 0.0f && font.getHeight() > boxHeight)
            font.setHeight (boxHeight);
        return font;
    }

    void drawLine (juce::Graphics& g, const juce::Component& owner, const juce::String& text,
                   juce::Rectangle<float> box, juce::Justification justification)
    {
        box = box.getIntersection (owner.getLocalBounds().toFloat());
        if (text.isEmpty() || box.isEmpty())
            return;

        auto font = fitHeight (g.getCurrentFont(), box.getHeight());
        const float width = font.getStringWidthFloat (text);
        // Short texts (a number, a unit) keep every character: they are narrowed as far as needed.
        const bool shortText = text.trim().length() <= 3;
        // For example, a 100-pixel text in a 90-pixel box is narrowed to scale 0.9, because 85 <=
        // 90. In an 80-pixel box it keeps its width and gets an ellipsis. A text of three
        // characters or fewer is narrowed whatever the ratio.
        if (width > box.getWidth() && (shortText || width * narrowestScale <= box.getWidth()))
            font.setHorizontalScale (font.getHorizontalScale() * box.getWidth() / width);

        // Restores the caller's font once the text is drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.setFont (font);
        g.drawText (text, box, justification, true);
    }
}
