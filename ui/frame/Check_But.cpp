/*
 * A small check box drawn from three cached pictures (pressed, ticked or clear), with a plain box
 * drawn instead when a picture does not decode. A press flips the state and broadcasts a change,
 * and the owner paints the caption with drawCaption.
 */
#include "ui/frame/Check_But.h"

#include "ui/frame/Artwork.h"

Check_But::Check_But()
{
    tickedImage = Artwork::get (Artwork::Id::checkOn);
    clearImage = Artwork::get (Artwork::Id::checkOff);
    pressedImage = Artwork::get (Artwork::Id::checkDown);
    setSize (30, 30);
}

void Check_But::setup (const juce::String& text, int y, int width, float fontHeight, int, int)
{
    caption = text;
    captionWidth = width;
    captionFontHeight = fontHeight;
    captionColour = juce::Colours::white;
    // The caption width becomes the component's own width; x is always 20 and the height is always
    // 15.
    setBounds (20, y, width, 15);
}

void Check_But::setTicked (bool state)
{
    ticked = state;
    repaint();
}

void Check_But::drawCaption (juce::Graphics& g) const
{
    g.setColour (captionColour);
    g.setFont (juce::Font ("Arial", captionFontHeight, juce::Font::plain));
    // Draws with the owner's Graphics, in the owner's coordinates: 30 pixels right of the box's
    // left edge, in a fixed field 300 pixels wide.
    g.drawText (caption, getX() + 30, getY(), 300, 15, juce::Justification::centredLeft, true);
}

void Check_But::mouseDown (const juce::MouseEvent&)
{
    // The state changes on the press, so the box answers at once.
    pressed = true;
    ticked = ! ticked;
    repaint();
    sendChangeMessage();
}

void Check_But::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void Check_But::paint (juce::Graphics& g)
{
    // The pressed picture wins over the ticked state while the mouse is down.
    const auto& img = pressed ? pressedImage : (ticked ? tickedImage : clearImage);
    if (img.isValid())
    {
        g.setColour (juce::Colours::black);
        g.drawImage (img, 2, 2, 20, 11, 0, 0, juce::jmin (20, img.getWidth()), juce::jmin (11, img.getHeight()));
        return;
    }
    // Without artwork: a plain box with a mark.
    const juce::Rectangle<float> box (2, 2, 20, 11);
    g.setColour (juce::Colour (pressed ? 0xff505050 : 0xff282626));
    g.fillRect (box);
    g.setColour (juce::Colour (0xfffbffff));
    g.drawRect (box, 1.0f);
    if (ticked && ! pressed)
        g.fillRect (box.reduced (5.0f, 3.0f));
}
