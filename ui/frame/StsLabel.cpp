/*
 * Implements the label's setters and its drawing. setFontSpec and setBoxColours only store state,
 * while setText stores and repaints. paint draws the optional box (style 1 fills, style 2 fills
 * and outlines) and then hands the text to TextFit::drawLine.
 */
#include "ui/frame/StsLabel.h"
#include "ui/frame/TextFit.h"

void StsLabel::setFontSpec (const juce::String& newText, const juce::String& face, float height, juce::Colour colour)
{
    text = newText;
    typefaceName = face;
    fontHeight = height;
    textColour = colour;
    // Each call resets justification and style to centred and plain, whatever they were before.
    justification = juce::Justification::centred;
    fontStyle = juce::Font::plain;
}

void StsLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void StsLabel::setBoxColours()
{
    boxStyle = 2;
    boxFillColour = juce::Colour (0xff282828);
    boxOutlineColour = juce::Colour (0xff575757);
}

void StsLabel::mouseDown (const juce::MouseEvent& e)
{
    // Only a press strictly inside: the edge rows and columns do not count.
    if (e.x > 0 && e.x < getWidth() && e.y > 0 && e.y < getHeight())
        sendChangeMessage();
}

void StsLabel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (boxStyle > 0)
    {
        g.setColour (boxFillColour);
        g.fillRect (0, 0, w, h);
        if (boxStyle > 1)
        {
            g.setColour (boxOutlineColour);
            g.drawRect (0, 0, w, h, 1);
        }
    }
    // This height is only an upper limit: drawLine shrinks the font to the box height when the
    // label is shorter.
    g.setFont (juce::Font (typefaceName, fontHeight, fontStyle));
    g.setColour (textColour);
    TextFit::drawLine (g, *this, text, juce::Rectangle<int> { 0, 0, w, h }, justification);
}
