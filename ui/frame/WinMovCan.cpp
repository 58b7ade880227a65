/*
 * The close control loads its tool strip image and tracks hover only to repaint. Press and release
 * both record closeZone. On release it notifies listeners newest first, stopping if a listener
 * deletes the control.
 */
#include "ui/frame/WinMovCan.h"

#include <BinaryData.h>

WinMovCan::WinMovCan (int f) : form (f)
{
    strip = juce::ImageCache::getFromMemory (OmbrelData::window_tools_png, OmbrelData::window_tools_pngSize);
}

WinMovCan::~WinMovCan()
{
    strip = {};
}

void WinMovCan::mouseMove (const juce::MouseEvent&)
{
    if (! hover)
    {
        hover = true;
        repaint();
    }
}

void WinMovCan::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void WinMovCan::mouseDown (const juce::MouseEvent&)
{
    pressZone = closeZone;
}

void WinMovCan::mouseUp (const juce::MouseEvent&)
{
    releaseZone = closeZone;
    // The safe pointer becomes null if a listener deletes this component, ending the walk before
    // freed members are touched.
    juce::Component::SafePointer<WinMovCan> self (this);
    listeners.callNewestFirst ([] (winToolListener* l) { l->winToolClicked (closeZone); },
                               [&self] { return self != nullptr; });
}

void WinMovCan::paint (juce::Graphics& g)
{
    // Draws the 17 x 15 cell that starts 36 pixels into the strip.
    if (strip.isValid())
        g.drawImage (strip, 0, 0, 17, 15, 36, 0, 17, 15);
}
