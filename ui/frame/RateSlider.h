#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The millisecond slider of the latency panel: 0 to 1000, set by dragging between the arrow ends;
// holding an arrow end steps the value every 100 ms. Each change by the user sends a change message,
// and the owner reads `getValue`.
class RateSlider : public juce::Component,
                   public juce::ChangeBroadcaster,
                   private juce::Timer
{
public:
    RateSlider();
    ~RateSlider() override;

    void setValue (int newValue);
    void setValueAndNotify (int newValue);
    int getValue() const noexcept           { return (int) value; }

    bool isLeftArrowDown() const noexcept   { return leftArrowDown; }
    bool isRightArrowDown() const noexcept  { return rightArrowDown; }
    bool isDragging() const noexcept        { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override {}

    // The arrow repeat, one step; the timer calls it every 100 ms while an arrow end is held.
    void timerCallback() override;

    static constexpr int repeatMs = 100;

    // Told when the user lets go of the slider, after the last change.
    std::function<void()> onRelease;

private:
    float value = 0.0f;
    const float maximum = 1000.0f;
    const float pixelsPerUnit = 164.0f / 1000.0f;
    int repeatStep = 0;
    bool leftArrowDown = false, rightArrowDown = false, dragging = false;
    juce::Image bodyImage, pressedImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateSlider)
};
