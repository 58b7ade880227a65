#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The mini keyboard of a key-zone row: the keys outside the zone's range are shaded, and dragging it
// moves the whole range up or down, keeping its width.
class ZoneKeyClass : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int keyboardWidth = 341, keyboardHeight = 14, octaveWidth = 35;

    ZoneKeyClass();

    // The left edge of note n on the keyboard, unscaled.
    static int keyLeft (int note) noexcept;

    // Shows a range; the bounds are clamped to 0..maxNote and put in order.
    void setRange (int newLow, int newHigh);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int low = 0, high = 0;
    int maxNote = 127;
    float scale = 1.0f;

private:
    bool dragging = false;
    int downX = 0, dragStartHigh = 0;
    juce::Image keyboardImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoneKeyClass)
};
