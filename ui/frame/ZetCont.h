#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class ObjectChoice;

// ZetContStyle: the looks of the value control.
namespace ZetContStyle
{
    constexpr int valueBox   = 50;   // small value box; drag, or a click steps a range of fewer than four steps
    constexpr int programBox = 54;   // program box; a click reports kind 18
}

// The self-sending value control. Unlike StsCont it owns its value: a gesture changes the shown value
// at once, sends it to the keyboard as an addressed edit and tells its owner with a change message
// (queuing a page event when the owner reads them).
class ZetCont : public juce::Component, public juce::ChangeBroadcaster, private juce::Timer
{
public:
    explicit ZetCont (ObjectChoice* objects);
    ~ZetCont() override;

    // Owners call it before setup, so that setup knows the range. Sets the value to the minimum.
    void setParameter (int objectParameter, const juce::String& label, int minimum, int maximum, int displayCode);
    void setup (int x, int y, int width, int height, int style);
    // 1 gives the program-box look; anything else the style's colours.
    void applyLook (int mode);

    // Shows a value read from the model: clamped, neither sent nor reported.
    void setValue (int newValue);
    // Clamps; when the value changes: shows it, reports it and sends it.
    void setValueAndSend (int candidate);
    // One step up; from the maximum it wraps to the minimum.
    void increment();
    // The addressed edit of the current value; nothing while address1 is 0.
    void sendValue();
    void postParameterEvent();
    void postEvent (int kind, int argument, int channel);

    int getValue() const noexcept               { return value; }
    int getMinimum() const noexcept             { return minimum; }
    int getMaximum() const noexcept             { return maximum; }
    int getStyle() const noexcept               { return style; }
    int getDisplayCode() const noexcept         { return displayCode; }
    float getDragDivisor() const noexcept       { return dragDivisor; }
    bool isDragging() const noexcept            { return dragging; }
    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getValueColour() const noexcept { return valueColour; }
    juce::String getValueText() const;
    // Takes the queued events.
    std::vector<int64_t> takeEvents();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // Written by owners.
    uint8_t objectParameter = 0;
    uint16_t editTag = 0;
    uint8_t midiChannel = 0;
    uint8_t address1 = 0, address2 = 0, address3 = 0, address4 = 0, address5 = 0;
    bool locked = false;
    // Owners that react to the change message alone (and never read events) clear it, so that
    // nothing piles up unread.
    bool queuesEvents = true;

    // Events queued for the owner. Bounded: an owner that stops draining loses the oldest.
    std::vector<int64_t> pendingEvents;
    static constexpr size_t maxPendingEvents = 256;

private:
    void timerCallback() override   { stopTimer(); }
    int clamp (int v) const noexcept { return juce::jlimit (minimum, juce::jmax (minimum, maximum), v); }
    void queue (int64_t e);

    ObjectChoice* objects;
    int value = 0, minimum = 0, maximum = 0, displayCode = 0, style = 0;
    juce::String label;
    float x = 0, y = 0, width = 0, height = 0;
    float dragDivisor = 1.0f;
    bool dragging = false, pressed = false;
    int dragStartValue = 0, downX = 0, downY = 0;
    juce::Image images[3];
    juce::Colour valueColour { 0xffdadada };
    float valueFontHeight = 13.0f;
    int valueFontStyle = juce::Font::plain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZetCont)
};
