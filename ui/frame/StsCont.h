#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/StsContListener.h"
#include "ui/frame/StsListenerList.h"

class EditorHost;

// StsContStyle: the looks of the parameter control that owners choose at set-up.
namespace StsContStyle
{
    constexpr int selectorBox   = 0;    // value box with a button, label above; click in the lower part
    constexpr int ledRight      = 1;    // LED with its label to the right; click on the left 25 pixels
    constexpr int knob          = 3;    // rotary knob, value below, optional label above; drag
    constexpr int slider        = 4;    // vertical slider with scale marks; drag
    constexpr int textToggle    = 13;   // text toggle button, optional label above; click
    constexpr int drawbar       = 77;   // organ drawbar; drag
    constexpr int ledBelow      = 101;  // LED with its label below; click on the LED
    constexpr int numberBox     = 202;  // number box, label above; wheel only
    constexpr int twoStateSwitch = 203; // switch with a caption per value; click cycles
}

// The editor's multi-look parameter control. It reports gestures and does not decide: a gesture
// computes a candidate, clamps it and reports it to the listeners as a page event; the shown value
// changes only when the owner calls setValue with the value it accepted.
class StsCont : public juce::Component
{
public:
    // Event kinds reported to the listeners.
    enum Kind { dragged = 1, entered = 2, left = 3, selectorClicked = 4, toggled = 6, stepped = 7 };

    // The host is kept only to reach the shared skin images; without one the images come straight
    // from the image cache (they are the same decoded images).
    explicit StsCont (EditorHost* host);
    ~StsCont() override;

    void addListener (StsContListener* listener)   { listeners.add (listener); }

    // The one set-up call; may be called again to turn the control into another parameter or style.
    void setup (int parameterIndex, const juce::String& label, int x, int y, int width, int height,
                int minimum, int maximum, int style);

    // The owner's accepted value and its text: the only way the shown value changes. Clamped.
    void setValue (int newValue, const juce::String& displayText);
    // Clamps a candidate and reports it (kind 1) when it differs from the shown value.
    void setValueAndNotify (int candidate);
    // Reports the other of two values (kind 6), even when it equals the shown value.
    void toggle();

    // Keeps the owner's background under the control so the control repaints without its parent.
    void captureBackground (const juce::Image& ownerBackground);

    int getValue() const noexcept            { return value; }
    int getPendingValue() const noexcept     { return pendingValue; }
    int getMinimum() const noexcept          { return minimum; }
    int getMaximum() const noexcept          { return maximum; }
    int getStyle() const noexcept            { return style; }
    int getKnobFrame() const noexcept        { return knobFrame; }
    int getThumbOffset() const noexcept      { return thumbOffset; }
    float getValueStep() const noexcept      { return valueStep; }
    bool isPressed() const noexcept          { return pressed; }
    bool isDragging() const noexcept         { return dragging; }
    bool hasBackgroundSnapshot() const noexcept { return hasSnapshot; }
    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getValueText() const noexcept { return valueText; }

    // The knob frame (0..54) that shows v in [minimum, maximum]; frame 0 for an empty range.
    static int knobFrameFor (int v, int minimum, int maximum);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // Written by owners after setup.
    int parameterIndex = 0;
    int objectType = 0;
    int channel = 0;
    bool hoverReports = false;
    bool knobLit = false;
    int altLitColour = 0;               // 1 gives a text toggle the pink lit colour
    juce::String caption;               // text inside a text toggle
    juce::StringArray valueCaptions;    // one caption per value of the two-state switch
    juce::Image images[4];              // the style's artwork; a drawbar's owner stores its picture in [0]
    juce::Colour labelColour { 0xddffffff }, valueColour { 0xffffffff };

private:
    void notifyListeners (int kind, int eventValue);
    void pressToggle();
    void updateValueGeometry();
    int clamp (int v) const noexcept     { return juce::jlimit (minimum, juce::jmax (minimum, maximum), v); }

    void paintSelectorBox (juce::Graphics&);
    void paintKnob (juce::Graphics&);
    void paintSlider (juce::Graphics&);
    void paintTextToggle (juce::Graphics&);
    void paintDrawbar (juce::Graphics&);
    void paintLed (juce::Graphics&, bool labelBelow);
    void paintNumberBox (juce::Graphics&);
    void paintSwitch (juce::Graphics&);

    StsListenerList<StsContListener> listeners;
    EditorHost* host;
    juce::Image backgroundSnapshot;
    bool hasSnapshot = false;
    int value = -9, pendingValue = 0, minimum = 0, maximum = 0, style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    juce::String label, valueText;
    bool hasLabel = false, dragging = false, pressed = false;
    int dragStartValue = 0, downX = 0, downY = 0;
    int knobFrame = 0, thumbOffset = 0, thumbSize = 0;
    float valueStep = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsCont)
};
