/*
 * Fetches the shared widget images from Artwork once, in the constructor, and drops them in the
 * destructor. drawTextPlate is a static helper that fetches its two caps again on each call and
 * draws a group box's title bar, outline and title.
 */
#include "ui/frame/StsResor.h"

#include "ui/frame/Artwork.h"

using Artwork::Id;

StsResor::StsResor()
    : knobFrames (Artwork::get (Id::knobStrip)),
      knobFramesLit (Artwork::get (Id::knobStripLit)),
      knobBase (Artwork::get (Id::knobBase)),
      valuePlate (Artwork::get (Id::sliderThumb)),
      selectorBox (Artwork::get (Id::selectorBox)),
      selectorButton (Artwork::get (Id::selectorButton)),
      selectorOverlay (Artwork::get (Id::selectorOverlay)),
      whiteKey (Artwork::get (Id::keyWhite)),
      whiteKeyDown (Artwork::get (Id::keyWhiteDown)),
      blackKey (Artwork::get (Id::keyBlack)),
      blackKeyDown (Artwork::get (Id::keyBlackDown))
{
}

StsResor::~StsResor()
{
    // Assigning empty images drops this object's references to the decoded artwork; references
    // held elsewhere keep theirs.
    knobFrames = knobFramesLit = knobBase = valuePlate = {};
    selectorBox = selectorButton = selectorOverlay = {};
    whiteKey = whiteKeyDown = blackKey = blackKeyDown = {};
}

void StsResor::drawTextPlate (juce::Graphics& g, int x, int y, int w, int, const juce::String& title)
{
    const auto capLeft = Artwork::get (Id::titleCapLeft);
    const auto capRight = Artwork::get (Id::titleCapRight);

    g.setColour (juce::Colour (0xff000000));
    if (capLeft.isValid())
        g.drawImage (capLeft, x, y, 12, 26, 0, 0, 12, 26);
    g.setColour (juce::Colour (0xff000000));
    if (capRight.isValid())
        g.drawImage (capRight, x + w - 12, y, 12, 26, 0, 0, 12, 26);

    g.setColour (juce::Colour (0xffa8a8a8));
    // The bar fills only the span between the two 12-pixel caps, so a plate 24 pixels wide or
    // narrower gets no bar; for example, w = 100 gives a 76-pixel bar starting at x + 12.
    if (w > 24)
        g.fillRect (x + 12, y, w - 24, 14);

    g.setColour (juce::Colour (0xffb1b1b1));
    // The outline height is fixed at 210 pixels; the fifth parameter is never read.
    g.drawRoundedRectangle ((float) x, (float) y, (float) w, 210.0f, 12.0f, 1.9f);

    g.setFont (juce::Font ("Arial", "Regular", 12.0f));
    g.setColour (juce::Colour (0xff000000));
    g.drawText (title, x, y, w, 14, juce::Justification::centred, true);
}
