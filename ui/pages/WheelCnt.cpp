/*
 * Keeps a float value clamped to 0..127 and a filmstrip frame index derived from it. Drags, wheel
 * steps and release all go through setValue, which repaints and, when asked, sends a change
 * message. paint loads the strip lazily and crops the current frame from it. setBaseBounds stores
 * unscaled geometry and setScale turns it into bounds, so the two stay in step.
 */
#include "ui/pages/WheelCnt.h"

#include "ui/frame/Artwork.h"

WheelCnt::WheelCnt (int startValue, bool spring) : springBack (spring)
{
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    value = juce::jlimit (minimum, maximum, (float) startValue);
    // frameFactor maps 0..127 onto frames 0..34: a value of 127 gives frame 34, and 64 gives 17.
    frameIndex = (int) (value * frameFactor);
}

void WheelCnt::setValue (int newValue, bool notify)
{
    const float v = juce::jlimit (minimum, maximum, (float) newValue);
    // A value that is equal after clamping sends no message. A drag past 127, or a spring-back on
    // a wheel already at 64, changes nothing.
    if (v == value)
        return;
    value = v;
    frameIndex = juce::jlimit (0, 34, (int) (value * frameFactor));
    if (notify)
        sendChangeMessage();
    repaint();
}

void WheelCnt::setBaseBounds (float x, float y, float w, float h)
{
    baseX = x;
    baseY = y;
    baseWidth = w;
    baseHeight = h;
    setScale (scale);
}

void WheelCnt::setScale (float factor)
{
    scale = factor;
    scaledWidth = (int) (baseWidth * factor);
    scaledHeight = (int) (baseHeight * factor);
    setBounds ((int) (baseX * factor), (int) (baseY * factor), scaledWidth, scaledHeight);
}

void WheelCnt::mouseDown (const juce::MouseEvent& e)
{
    pressY = e.y;
    pressValue = (int) value;
}

void WheelCnt::mouseDrag (const juce::MouseEvent& e)
{
    // The value at the press plus the pixels moved upward: pressed at 60 and dragged 10 px up
    // gives 70; dragging down lowers it.
    const int v = pressValue + pressY - e.y;
    if ((float) v != value)
        setValue (v, true);
}

void WheelCnt::mouseUp (const juce::MouseEvent&)
{
    if (springBack)
        setValue (springValue, true);
}

void WheelCnt::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One step per wheel event, whatever the size of deltaY.
    if (wheel.deltaY > 0)
        setValue ((int) value + 1, true);
    else if (wheel.deltaY < 0)
        setValue ((int) value - 1, true);
}

void WheelCnt::paint (juce::Graphics& g)
{
    // Decoded when first drawn: the wheels sit in the keyboard strip, hidden until KEYS shows it.
    if (! imageLoaded)
    {
        filmstrip = Artwork::get (Artwork::Id::wheelStrip);
        imageLoaded = true;
    }
    g.fillAll (juce::Colour (0xff0e0d0d));
    if (! filmstrip.isValid())
        return;
    g.setColour (juce::Colours::black);
    // Frames sit 68 px apart and are 65 px wide; frame 17 starts at source x 68 * 17 + 1 = 1157.
    g.drawImage (filmstrip, 0, 0, scaledWidth, scaledHeight, framePitch * frameIndex + 1, 0, frameWidth, frameHeight);
}
