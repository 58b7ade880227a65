/*
 * Builds the bar of sixteen channel buttons, laid 61 pixels apart, and paints the grid lines and a
 * channel caption above each button. The buttons are only created and placed here; other code
 * reaches them through getChannelButton.
 */
#include "ui/pages/MixButt.h"
#include "ui/frame/TextFit.h"

#include "ui/frame/NameSlot.h"
#include "model/MidiChannel.h"

MixButt::MixButt()
{
    for (int i = 0; i < numChannels; ++i)
    {
        auto& b = channelButtons[(size_t) i];
        b = std::make_unique<NameSlot> (0, i);
        addAndMakeVisible (*b);
        b->setBounds (pitch * i, 18, 58, 44);
    }
    setSize (944, 62);
}

MixButt::~MixButt() = default;

void MixButt::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff5b5b5b));
    g.drawLine (0.0f, 0.0f, (float) getWidth(), 0.0f);
    // Draws a divider left of each column; k = 0 lands at x = -1, just off the left edge.
    for (int k = 0; k < numChannels; ++k)
        g.drawLine ((float) (pitch * k - 1), 0.0f, (float) (pitch * k - 1), 62.0f);

    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
    for (int k = 0; k < numChannels; ++k)
        TextFit::drawLine (g, *this, "Chn. " + juce::String (MidiChannel::toMidiChannel (k)), juce::Rectangle<int> { pitch * k - 1, 2, 58, 14 }, juce::Justification::centred);
}
