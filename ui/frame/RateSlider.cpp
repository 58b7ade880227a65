/*
 * Slider from 0 to 1000 drawn from artwork: a press on either 18-pixel arrow end starts a 100 ms
 * timer that steps the value by one, and a press in between starts a drag. Each change the user
 * makes goes out as a change message.
 */
#include "ui/frame/RateSlider.h"
#include "ui/frame/TextFit.h"

#include "ui/frame/Artwork.h"

RateSlider::RateSlider()
{
    bodyImage = Artwork::get (Artwork::Id::rateSlider);
    pressedImage = Artwork::get (Artwork::Id::rateSliderDown);
    setSize (200, 18);
}

RateSlider::~RateSlider()
{
    stopTimer();
}

void RateSlider::setValue (int newValue)
{
    // Clamps to 0..1000 and keeps a whole number in the float.
    value = (float) juce::jlimit (0, (int) maximum, newValue);
    repaint();
}

void RateSlider::setValueAndNotify (int newValue)
{
    setValue (newValue);
    sendChangeMessage();
}

void RateSlider::mouseDown (const juce::MouseEvent& e)
{
    leftArrowDown = rightArrowDown = false;
    dragging = false;
    // The arrow ends are the first and last 18 pixels of the 200-pixel width.
    if (e.x < 18)
    {
        leftArrowDown = true;
        repeatStep = -1;
        startTimer (repeatMs);
    }
    else if (e.x > 182)
    {
        rightArrowDown = true;
        repeatStep = 1;
        startTimer (repeatMs);
    }
    else
        dragging = true;   // the value does not jump to the press
    repaint();
}

void RateSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        // Whole milliseconds from the 164-pixel travel, exact: x 18 gives 0, x 182 gives 1000.
        setValueAndNotify ((e.x - 18) * 1000 / 164);
}

void RateSlider::mouseUp (const juce::MouseEvent&)
{
    leftArrowDown = rightArrowDown = dragging = false;
    stopTimer();
    repaint();
    if (onRelease)
        onRelease();
}

void RateSlider::timerCallback()
{
    // At 0 or 1000 the step is clamped away, but each tick still sends a change message.
    setValueAndNotify ((int) (value + (float) repeatStep));
}

void RateSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    if (bodyImage.isValid())
        g.drawImage (bodyImage, 0, 0, 200, 18, 0, 0, 200, 18);
    if (pressedImage.isValid())
    {
        if (leftArrowDown)
            g.drawImage (pressedImage, 0, 0, 18, 18, 0, 0, 18, 18);
        if (rightArrowDown)
            g.drawImage (pressedImage, 182, 0, 18, 18, 182, 0, 18, 18);
    }
    // The black bar covers the travel right of the value: at 500, a is 82 and the fill runs from x
    // 100 to 182.
    const int a = (int) (pixelsPerUnit * value);
    g.setColour (juce::Colours::black);
    g.fillRect (18 + a, 1, 164 - a, 16);

    g.setColour (juce::Colour (0xfffff2ff));
    g.setFont (juce::Font ("Arial", "Regular", 13.0f));
    TextFit::drawLine (g, *this, juce::String ((int) value) + " ms", juce::Rectangle<int> { 28, 0, 140, 18 }, juce::Justification::centred);
}
