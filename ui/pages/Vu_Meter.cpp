/*
 * Holds a 0..127 level that setLevel raises and the timer lowers by 8 per tick, stopping once the
 * level drops under 5. paint maps the level onto a 107-pixel column: the part above the level is
 * drawn faint and the part below it at full strength.
 */
#include "ui/pages/Vu_Meter.h"

#include "ui/frame/Artwork.h"

Vu_Meter::Vu_Meter()
{
    meterImage = Artwork::get (Artwork::Id::meter);
    setOpaque (true);
}

void Vu_Meter::setLevel (int velocity)
{
    if (velocity < level)
        return;
    level = juce::jlimit (0, 127, velocity);
    repaint();
    // Calling startTimer on a running timer restarts its interval, so each accepted note waits a
    // full 60 ms before the first decay step.
    startTimer (decayIntervalMs);
}

void Vu_Meter::setDefaultBounds()
{
    setBounds (8, 406, 5, 109);
    setVisible (true);
}

void Vu_Meter::timerCallback()
{
    // Example: from 100 the meter takes 12 ticks, about 720 ms, to fall: 92, 84 and so on down to
    // 12, then 4, which is cut to 0.
    level -= 8;
    if (level < 5)
        level = 0;
    repaint();
    if (level < 5)
        stopTimer();
}

void Vu_Meter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    g.setColour (juce::Colour (0xff5a5058));
    g.drawRoundedRectangle (0.0f, 0.0f, 5.0f * scale, 109.0f * scale, 2.0f * scale, scale);
    if (! meterImage.isValid())
        return;

    // The unlit part (top, down to e) shows faintly; the lit part below it at full strength.
    const int full = (int) (107.0f * scale);
    // Example at scale 1: level 64 gives e = 107 - 53.5, truncated to 53, so the lower 54 pixels
    // are lit.
    const int e = (int) ((107.0f - (float) level * 107.0f / 128.0f) * scale);
    const int x = (int) scale, y = (int) scale;
    g.setOpacity (0x24 / 255.0f);
    if (e > 0)
        g.drawImage (meterImage, x, y, 3, e, 0, 0, meterImage.getWidth(), e);
    g.setOpacity (1.0f);
    if (full - e > 0)
        g.drawImage (meterImage, x, y + e, 3, full - e, 0, e, meterImage.getWidth(), full - e);
}
