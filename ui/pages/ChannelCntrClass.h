#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

// The small per-channel read-out of the CONTROLS page: the nine drawbar sliders as moving caps over
// LED columns, the pitch bend and modulation wheel, and the channel's number. A click anywhere asks
// the page (its change listener) to show this channel.
class ChannelCntrClass : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int numBars = 9;
    static constexpr int pitchIndex = 11, modIndex = 12;

    explicit ChannelCntrClass (int channel);
    ~ChannelCntrClass() override;

    void placeAt (int x, int y, float scale);
    // 0..8 a bar, 11 the pitch bend, 12 the modulation wheel; other indexes change nothing.
    void setBar (int index, int value);

    int getChannel() const noexcept             { return channel; }
    int getValue (int index) const noexcept     { return index >= 0 && index < (int) values.size() ? values[(size_t) index] : 0; }
    float getScale() const noexcept             { return scale; }

    // Where the pieces are drawn at the current scale, for painting and repainting.
    juce::Rectangle<int> barCapArea (int bar) const;
    juce::Rectangle<int> wheelCapArea (int index) const;
    juce::Rectangle<int> channelNumberArea() const;
    juce::Rectangle<int> repaintArea (int index) const;
    // The number of lit LED steps for a bar value.
    static int ledSteps (int value) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override   { sendChangeMessage(); }

private:
    const int channel;
    std::array<int8_t, 13> values {};
    std::array<int, numBars> barX {};
    float scale = 1.0f;
    int x = 0, y = 0, width = 0, height = 0;
    juce::Image background, barCap, ledStrip, wheelCap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelCntrClass)
};
