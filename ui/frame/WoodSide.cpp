#include "ui/frame/WoodSide.h"

#include <BinaryData.h>

WoodSide::WoodSide (int s) : side (s)
{
    setOpaque (true);
    sideImage = juce::ImageCache::getFromMemory (OmbrelData::wood_side_png, OmbrelData::wood_side_pngSize);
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
