/*
 * Shows the latency panel: the sample rate, optionally the host's buffer range, and a slider for
 * the delay of the current rate. setValues takes a table of delays per rate and picks the entry to
 * edit; the slider writes into that entry on every change and on release, and each change is sent
 * on as this panel's own change message. A flag of 1 switches to the host entry at index 6, shows
 * the buffer range and shows the slider only for the USER range.
 */
#include "ui/setup/MIDI_Sync.h"

namespace
{
    // The read-out look: a dark box with an outline.
    void boxLook (StsLabel& label)
    {
        label.setFontSpec ({}, "Arial", 12.0f, juce::Colours::white);
        label.setBoxColours();
    }
}

MIDI_Sync::MIDI_Sync()
{
    boxLook (bufferRangeLabel);
    addChildComponent (bufferRangeLabel);
    bufferRangeLabel.setBounds (216, 30, 60, 14);

    boxLook (sampleRateLabel);
    addAndMakeVisible (sampleRateLabel);
    sampleRateLabel.setBounds (76, 30, 60, 14);

    delayCaption.setText ("Delay:", juce::dontSendNotification);
    delayCaption.setFont (juce::Font ("Arial", "Regular", 12.0f));
    delayCaption.setColour (juce::Label::textColourId, juce::Colour (0xfff3f3f3));
    delayCaption.setJustificationType (juce::Justification::centredLeft);
    delayCaption.setEditable (false);
    delayCaption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (delayCaption);
    delayCaption.setBounds (26, 48, 150, 24);

    addAndMakeVisible (slider);
    slider.setBounds (76, 50, 200, 18);
    slider.addChangeListener (this);
    slider.onRelease = [this] { sliderReleased(); };

    setSize (310, 80);
}

MIDI_Sync::~MIDI_Sync()
{
    slider.removeChangeListener (this);
}

juce::String MIDI_Sync::getSampleRateName (int index)
{
    // Valid indexes are 0 to 5; any other index gives an empty name.
    static const char* const names[6] { "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz" };
    return index >= 0 && index < 6 ? juce::String (names[index]) : juce::String();
}

juce::String MIDI_Sync::getBufferRangeName (int code)
{
    // Codes 400 to 403 name the four ranges; any other code gives an empty name.
    switch (code)
    {
        case 400: return "USER";
        case 401: return "SMALL";
        case 402: return "MEDIUM";
        case 403: return "LARGE";
        default:  return {};
    }
}

void MIDI_Sync::setValues (int flag, int code, int index, const std::vector<int>& table)
{
    hostFlag = flag;
    bufferRangeCode = code;
    rateIndex = index;
    delays = table;

    sampleRateLabel.setText (getSampleRateName (index));
    // With the host flag, rateIndex becomes 6, so the delay read and written is entry 6 of the
    // table, or 0 when the table is shorter.
    if (hostFlag == 1)
    {
        rateIndex = 6;
        bufferRangeLabel.setVisible (true);
        bufferRangeLabel.setText (getBufferRangeName (code));
        // The delay slider and its caption show only for the USER range, code 400.
        slider.setVisible (code == 400);
        delayCaption.setVisible (code == 400);
    }
    slider.setValue (getDelay());
    repaint();
}

int MIDI_Sync::getDelay() const noexcept
{
    // An index outside the table gives 0 rather than reading past its end.
    return rateIndex >= 0 && rateIndex < (int) delays.size() ? delays[(size_t) rateIndex] : 0;
}

void MIDI_Sync::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &slider)
        return;
    if (rateIndex >= 0 && rateIndex < (int) delays.size())
        delays[(size_t) rateIndex] = slider.getValue();
    sendChangeMessage();
}

void MIDI_Sync::sliderReleased()
{
    // The last drag's change message may still be on its way: take the value as it stands.
    if (rateIndex >= 0 && rateIndex < (int) delays.size())
        delays[(size_t) rateIndex] = slider.getValue();
    // Runs only when the owner has set onSliderReleased.
    if (onSliderReleased)
        onSliderReleased();
}

void MIDI_Sync::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xfff3f3f3));
    g.setFont (juce::Font ("Arial", "Regular", 12.0f));
    g.drawSingleLineText ("Latency settings:", 20, 14);
    g.drawSingleLineText ("S.Rate: ", 30, 41);
    // The buffer range caption appears only with the host flag, next to the label shown in that
    // case.
    if (hostFlag == 1)
        g.drawSingleLineText ("Buffer Range: ", 145, 41);
}
