/*
 * Paints a library button from two artwork images and a label, and reports each mouse press, or
 * each call of press, to its listeners with the button's id.
 */
#include "ui/library/LibBut.h"

#include "ui/library/LibraryArtwork.h"


LibBut::LibBut (const juce::String& text, int buttonId, float height)
    : label (text), id (buttonId), fontHeight (height),
      body (LibraryArtwork::buttonBody()), cap (LibraryArtwork::buttonCap())
{
    setSize (60, 40);
}

void LibBut::setLabel (const juce::String& text)
{
    label = text;
    repaint();
}

void LibBut::mouseDown (const juce::MouseEvent&)
{
    press();
}

void LibBut::press()
{
    // A listener may close the window that owns this button: the walk ends with the button.
    juce::Component::SafePointer<LibBut> self (this);
    // The id is copied before the walk, so the calls never read a member of a button that a
    // listener has deleted.
    const int buttonId = id;
    listeners.callNewestFirst ([this, buttonId] (LibButListener* l) { l->libButClicked (this, buttonId); },
                               [&self] { return self != nullptr; });
}

void LibBut::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The body is drawn 100 pixels wide and 24 tall, centred vertically (y 8 in a 40-pixel
    // button), with a 5-pixel cap at the right edge.
    const int y0 = (h - 24) / 2;
    g.drawImage (body, 0, y0, 100, 24, 0, 0, body.getWidth(), body.getHeight());
    g.drawImage (cap, w - 5, y0, 5, 24, 0, 0, cap.getWidth(), cap.getHeight());

    if (label.isNotEmpty())
    {
        g.setColour (juce::Colour (0xfff7f7f7));
        g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
        g.drawFittedText (label, 0, 0, w, h, juce::Justification::centred, 1);
    }
}
