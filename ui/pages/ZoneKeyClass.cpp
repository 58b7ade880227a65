/*
 * Draws a fixed keyboard picture and shades the keys outside low..high, with both bounds turned
 * into pixels by keyLeft. A horizontal drag shifts the whole range by whole notes, at about 2.7 px
 * per note, and broadcasts each step. A release inside the component broadcasts once more.
 */
#include "ui/pages/ZoneKeyClass.h"

#include "ui/frame/Artwork.h"

ZoneKeyClass::ZoneKeyClass()
{
    keyboardImage = Artwork::get (Artwork::Id::zoneKeyboard);
}

int ZoneKeyClass::keyLeft (int note) noexcept
{
    static constexpr int offsets[12] { 0, 4, 5, 9, 10, 15, 19, 20, 24, 25, 29, 30 };
    note = juce::jmax (0, note);
    // Octaves are 35 px wide, and the offsets place each semitone inside one: note 61 is 35 * 5 +
    // 4 = 179.
    return octaveWidth * (note / 12) + offsets[note % 12];
}

void ZoneKeyClass::setRange (int newLow, int newHigh)
{
    newLow = juce::jlimit (0, maxNote, newLow);
    newHigh = juce::jlimit (0, maxNote, newHigh);
    low = juce::jmin (newLow, newHigh);
    high = juce::jmax (newLow, newHigh);
    repaint();
}

void ZoneKeyClass::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232528));
    const float h = (float) keyboardHeight * scale;
    if (keyboardImage.isValid())
        g.drawImage (keyboardImage, 0, 0, (int) ((float) keyboardWidth * scale), (int) h, 0, 0, keyboardWidth, keyboardHeight);
    const int c = (int) (scale * (float) keyLeft (low));
    // Shading runs up to the left edge of the note after high: low 60 and high 71 leave 175..210
    // clear. For high 127 the edge lies at 374, past the 341 px picture, so the right shade is
    // skipped unless the component is wider.
    const int e = (int) (scale * (float) keyLeft (high + 1));
    g.setColour (juce::Colour (0x66000000));
    g.fillRect (0, 0, c, (int) h);
    if (getWidth() > e)
        g.fillRect (e, 0, getWidth() - e, (int) h);
}

void ZoneKeyClass::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    downX = e.x;
    dragStartHigh = high;
    dragging = true;
}

void ZoneKeyClass::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const double pixelsPerNote = (double) keyboardWidth / (double) maxNote;
    // Dragging right gives a negative delta and raises the range: 27 px to the right is -27 /
    // 2.685, truncated to -10, which moves the range ten notes up.
    const int delta = (int) ((double) (downX - e.x) / pixelsPerNote);
    const int candidate = dragStartHigh - delta;
    if (candidate == high)
        return;
    // A range shown out of order would give a negative width; the shown range is kept ordered.
    const int span = juce::jmax (0, high - low);
    // Keeping high at least span keeps low at 0 or above.
    high = juce::jlimit (span, maxNote, candidate);
    low = high - span;
    repaint();
    sendChangeMessage();
}

void ZoneKeyClass::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the component sends no extra message.
    if (e.x >= 0 && e.x <= getWidth() && e.y >= 0 && e.y <= getHeight())
        sendChangeMessage();
}
