#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "ui/frame/RateSlider.h"
#include "ui/frame/StsLabel.h"

// The latency panel of the MIDI set-up overlay: the host's sample rate and the delay, in whole
// milliseconds, with which messages to the keyboard leave at that rate. After each edit it sends a
// change message; the owner reads the rate index and the delay.
class MIDI_Sync : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ChangeBroadcaster
{
public:
    MIDI_Sync();
    ~MIDI_Sync() override;

    // hostFlag 1 shows the buffer range in place of the rate (the rate index then reads 6).
    void setValues (int hostFlag, int bufferRangeCode, int rateIndex, const std::vector<int>& delays);

    static juce::String getSampleRateName (int rateIndex);
    static juce::String getBufferRangeName (int code);

    int getRateIndex() const noexcept               { return rateIndex; }
    int getBufferRangeCode() const noexcept         { return bufferRangeCode; }
    int getDelay() const noexcept;                  // of the rate index in use
    const std::vector<int>& getDelays() const noexcept { return delays; }

    RateSlider& getSlider() noexcept                { return slider; }
    const StsLabel& getSampleRateLabel() const noexcept  { return sampleRateLabel; }
    const StsLabel& getBufferRangeLabel() const noexcept { return bufferRangeLabel; }

    std::function<void()> onSliderReleased;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;

private:
    void sliderReleased();

    StsLabel bufferRangeLabel, sampleRateLabel;
    RateSlider slider;
    juce::Label delayCaption;
    int hostFlag = 0;
    int bufferRangeCode = 0;
    int rateIndex = 0;
    std::vector<int> delays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Sync)
};
