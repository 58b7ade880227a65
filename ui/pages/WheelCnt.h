#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pitch or modulation wheel of the keyboard strip: a filmstrip of 35 wheel pictures, moved by
// vertical drags and the mouse wheel, one step per pixel. The owner reads `value` on each change
// message and sends it; a spring-back wheel returns to the middle when released.
class WheelCnt : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    WheelCnt (int startValue, bool springBack);

    void setValue (int newValue, bool notify);
    void setScale (float factor);
    void setBaseBounds (float x, float y, float w, float h);

    int getValue() const noexcept          { return (int) value; }
    int getFrameIndex() const noexcept     { return frameIndex; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    static constexpr int springValue = 64;
    static constexpr int framePitch = 68, frameWidth = 65, frameHeight = 260;

private:
    float value = 0.0f;
    const float minimum = 0.0f, maximum = 127.0f;
    const float frameFactor = 0.26771653f;
    int frameIndex = 0;
    const bool springBack;
    float baseX = 0, baseY = 0, baseWidth = 0, baseHeight = 0;
    int scaledWidth = 0, scaledHeight = 0;
    float scale = 1.0f;
    juce::Image filmstrip;
    bool imageLoaded = false;
    int pressY = 0, pressValue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
