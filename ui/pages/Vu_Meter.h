#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A channel strip's note activity meter: jumps to a note's velocity and falls back by 8 every 60 ms.
class Vu_Meter : public juce::Component, private juce::Timer
{
public:
    Vu_Meter();

    // A velocity below the current level is ignored; an equal or higher one raises the meter and
    // restarts its decay.
    void setLevel (int velocity);
    int getLevel() const noexcept { return level; }
    bool isDecaying() const noexcept { return isTimerRunning(); }
    void setDefaultBounds();

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // One decay step (run by the timer).
    void timerCallback() override;

    static constexpr int decayIntervalMs = 60;

private:
    int level = 0;
    float scale = 1.0f;
    juce::Image meterImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vu_Meter)
};
