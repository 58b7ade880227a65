#include "ui/library/LibBut.h"

#include "ui/library/LibraryArtwork.h"

#include <algorithm>

LibBut::LibBut (const juce::String& text, int buttonId, float height)
    : label (text), id (buttonId), fontHeight (height),
      body (LibraryArtwork::buttonBody()), cap (LibraryArtwork::buttonCap())
{
    setSize (60, 40);
}

void LibBut::addListener (LibButListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void LibBut::removeListener (LibButListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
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
    // A copy: a listener may close the window that owns this button.
    std::vector<LibButListener*> toCall;
    {
        const juce::ScopedLock sl (listenerLock);
        toCall.assign (listeners.rbegin(), listeners.rend());
    }
    juce::Component::SafePointer<LibBut> self (this);
    for (auto* l : toCall)
    {
        if (self == nullptr)
            return;
        l->libButClicked (this, id);
    }
}

void LibBut::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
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
