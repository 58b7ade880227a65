/*
 * Draws one channel's read-out from four pieces of artwork: the channel number, nine bar caps over
 * LED columns, and two wheel caps, all placed from the values array and the current scale. setBar
 * clamps and stores a value, then repaints both where the cap was and where it now is. paint reads
 * only the stored values, so it shows whatever the last setBar calls left.
 */
#include "ui/pages/ChannelCntrClass.h"
#include "ui/frame/TextFit.h"

#include "ui/frame/Artwork.h"
#include "model/MidiChannel.h"

namespace
{
    constexpr int barTop = 34, barTravel = 68, barRepaintWidth = 13;
    constexpr int pitchX = 31, modX = 60, wheelTop = 61, wheelTravel = 60, wheelRepaintWidth = 15;
    constexpr int capWidth = 6, capHeight = 15, wheelCapWidth = 13, wheelCapHeight = 17;
    constexpr int ledX = 7, ledY = 18, ledHeight = 42;
}

ChannelCntrClass::ChannelCntrClass (int ch) : channel (ch)
{
    // The pitch bend rests at 64, the middle of 0..127; every other value starts at 0. Slots 9 and
    // 10 of the 13 are never set.
    values[(size_t) pitchIndex] = 64;
    for (int i = 0; i < numBars; ++i)
        barX[(size_t) i] = 47 + 14 * i;
    setOpaque (true);
    background = Artwork::get (Artwork::Id::channelDisplay);
    barCap = Artwork::get (Artwork::Id::channelBarCap);
    ledStrip = Artwork::get (Artwork::Id::channelLeds);
    wheelCap = Artwork::get (Artwork::Id::channelWheelCap);
}

ChannelCntrClass::~ChannelCntrClass()
{
    background = {};
    barCap = {};
    ledStrip = {};
    wheelCap = {};
}

void ChannelCntrClass::placeAt (int px, int py, float newScale)
{
    x = px;
    y = py;
    scale = newScale;
    // The base size is 460 by 160, so scale 0.5 gives 230 by 80; x and y are taken as they are,
    // unscaled.
    width = (int) (460.0f * scale);
    height = (int) (160.0f * scale);
    setBounds (x, y, width, height);
}

void ChannelCntrClass::setBar (int index, int value)
{
    // Only indexes 0..8, 11 and 12 are accepted, so the two unused slots and out-of-range indexes
    // are never written.
    if (! ((index >= 0 && index < numBars) || index == pitchIndex || index == modIndex))
        return;
    // Where the cap was and where it goes, whatever the scale: the fixed area alone leaves parts of an
    // old cap behind at small scales.
    const auto capArea = [this, index] { return index < numBars ? barCapArea (index) : wheelCapArea (index); };
    const auto before = capArea();
    // Clamping to 0..127 keeps the value inside int8_t and inside the travel that the cap formulas
    // expect.
    values[(size_t) index] = (int8_t) juce::jlimit (0, 127, value);
    repaint (repaintArea (index).getUnion (before.expanded (1)).getUnion (capArea().expanded (1)));
}

int ChannelCntrClass::ledSteps (int value) noexcept
{
    // A value counts one step for each threshold it strictly exceeds: 0 or 1 gives 0, 64 gives 5
    // (above 1, 14, 28, 42 and 56), and 127 gives 10.
    static constexpr int thresholds[] { 1, 14, 28, 42, 56, 70, 84, 98, 112, 126 };
    int n = 0;
    for (int t : thresholds)
        n += value > t ? 1 : 0;
    return n;
}

juce::Rectangle<int> ChannelCntrClass::barCapArea (int bar) const
{
    const float s = scale;
    const int v = values[(size_t) bar];
    // The cap rises from 102*s by up to barTravel*s. At scale 1, value 0 puts its top at 102 and
    // value 127 at 102 - 68 = 34, which is barTop.
    return { barX[(size_t) bar], (int) (102.0f * s - ((float) barTravel * s / 127.0f) * (float) v), capWidth, capHeight };
}

juce::Rectangle<int> ChannelCntrClass::wheelCapArea (int index) const
{
    const float s = scale;
    const int left = index == pitchIndex ? pitchX : modX;
    const int v = values[(size_t) index];
    // Same mapping over wheelTravel: at scale 1, value 127 gives 121 - 60 = 61, which is wheelTop,
    // and the resting pitch value 64 gives 121 - 30.2, truncated to 90.
    return { (int) ((float) left * s), (int) (121.0f * s - ((float) wheelTravel * s / 127.0f) * (float) v),
             (int) ((float) wheelCapWidth * s), (int) ((float) wheelCapHeight * s) };
}

juce::Rectangle<int> ChannelCntrClass::channelNumberArea() const
{
    return { (int) (12.0f * scale), (int) (20.0f * scale), 20, (int) (16.0f * scale) };
}

juce::Rectangle<int> ChannelCntrClass::repaintArea (int index) const
{
    const float s = scale;
    if (index >= 0 && index < numBars)
        return { barX[(size_t) index], (int) ((float) barTop * s), (int) ((float) barRepaintWidth * s + 4.0f), (int) (104.0f * s) };
    const int left = index == pitchIndex ? pitchX : modX;
    return { (int) ((float) left * s), (int) ((float) wheelTop * s), (int) ((float) wheelRepaintWidth * s), (int) (70.0f * s) };
}

void ChannelCntrClass::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, 0, 0, width, height, 0, 0, background.getWidth(), background.getHeight());
    else
        g.fillAll (juce::Colours::black);

    g.setFont (juce::Font ("Arial", 24.0f * scale, juce::Font::plain));
    g.setColour (juce::Colour (0xffaaaaaa));
    const auto number = channelNumberArea();
    TextFit::drawLine (g, *this, juce::String (MidiChannel::toMidiChannel (channel)), number, juce::Justification::topLeft);

    // The bars' x, their caps' size and the LED columns stay unscaled; only the caps' height moves.
    g.setColour (juce::Colours::black);
    for (int i = 0; i < numBars; ++i)
    {
        const auto cap = barCapArea (i);
        g.drawImage (barCap, cap.getX(), cap.getY(), capWidth, capHeight, 0, 0, capWidth, capHeight);
        const int n = ledSteps (values[(size_t) i]);
        // n picks a frame from a strip of frames laid side by side: the source x is n frame widths
        // in, so n = 0..10 selects among the columns from unlit to fully lit.
        g.drawImage (ledStrip, barX[(size_t) i] + ledX, ledY, Artwork::ledColumnFrameWidth, ledHeight,
                     Artwork::ledColumnFrameWidth * n, 0, Artwork::ledColumnFrameWidth, ledHeight);
    }
    for (int index : { pitchIndex, modIndex })
    {
        const auto cap = wheelCapArea (index);
        g.drawImage (wheelCap, cap.getX(), cap.getY(), cap.getWidth(), cap.getHeight(), 0, 0, wheelCapWidth, wheelCapHeight);
    }
}
