/*
 * Draws the octave map and shades the notes outside the piano's 61-note range. Clicks and drags
 * become a new lowest note, which is announced with a change message. noteToX and xToNote convert
 * between notes and map pixels at scale 1.
 */
#include "ui/pages/OctaveKeyClass.h"

#include "ui/frame/Artwork.h"

OctaveKeyClass::OctaveKeyClass()
{
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void OctaveKeyClass::setLowNote (int note)
{
    // Snaps down to a whole octave and caps at 72: 40 gives 36, 100 gives 72, and anything below
    // 12 gives 0.
    lowNote = note < 12 ? 0 : juce::jmin (72, note / 12 * 12);
    repaint();
}

int OctaveKeyClass::noteToX (int n)
{
    constexpr int offsets[12] { 0, 4, 6, 9, 10, 11, 14, 16, 20, 22, 23, 26 };
    if (n < 0)
        return 0;
    // Each octave is 25 pixels wide; note 13 lands at 25 + 4 = 29.
    return (n / 12) * 25 + offsets[n % 12];
}

int OctaveKeyClass::xToNote (float x)
{
    const float a = x / 3.573f;
    // Left of the map there is no white key to read the table with.
    if (a < 0.0f)
        return -1;
    constexpr int d[7] { 0, 1, 2, 2, 3, 4, 5 };
    const int o = (int) (a / 7.0f);
    const int c = juce::jlimit (0, 6, (int) (a - 7.0f * (float) o));
    // Traced: x 25.011 gives a = 7, o = 1, c = 0, so the result is 7 + 0 + 5 = 12, the first note
    // of the second octave.
    return (int) (a + (float) d[c]) + 5 * o;
}

void OctaveKeyClass::pick (const juce::MouseEvent& e)
{
    if (e.x >= 0 && e.x <= getWidth())
    {
        setLowNote (xToNote ((float) e.x / scale - 25.0f * scale));
        octave = lowNote / 12;
        sendChangeMessage();
    }
}

void OctaveKeyClass::mouseDown (const juce::MouseEvent& e)   { pick (e); }
void OctaveKeyClass::mouseDrag (const juce::MouseEvent& e)   { pick (e); }

void OctaveKeyClass::paint (juce::Graphics& g)
{
    const float s = scale;
    // Decoded when first drawn: the map sits in the keyboard strip, hidden until KEYS shows it.
    if (! imageLoaded)
    {
        mapImage = Artwork::get (Artwork::Id::octaveMap);
        imageLoaded = true;
    }
    if (mapImage.isValid())
        g.drawImage (mapImage, 0, 0, (int) (269 * s), (int) (18 * s), 0, 0, 269, 18);
    else
        g.fillAll (juce::Colour (0xffd8d8d8));

    g.setColour (juce::Colour (0x66000000));
    const float right = juce::jmax ((float) noteToX (lowNote + 61) * s, 0.0f);
    g.fillRect (right, 0.0f, (float) juce::roundToInt (270 * s), 18 * s);
    g.fillRect (0.0f, 0.0f, (float) noteToX (lowNote) * s, 18 * s);
}
