/*
 * Paints one wooden side panel: a black fill, then the wood artwork scaled to the full component.
 * The component therefore stays opaque even when the artwork is missing.
 */
#include "ui/frame/WoodSide.h"

#include "ui/frame/Artwork.h"

WoodSide::WoodSide (int s) : side (s)
{
    setOpaque (true);
    sideImage = Artwork::get (Artwork::Id::woodSide);
}

WoodSide::~WoodSide()
{
    sideImage = {};
}

void WoodSide::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillAll();
    if (sideImage.isValid())
        g.drawImage (sideImage, 0, 0, getWidth(), getHeight(), 0, 0, sideImage.getWidth(), sideImage.getHeight());
}
