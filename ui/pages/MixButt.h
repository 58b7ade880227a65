#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class NameSlot;

// The bar above the mixer strips: one channel button per channel showing its program's number and
// name; a click asks for the channel's program page.
class MixButt : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int numChannels = 16;
    static constexpr int pitch = 61;

    MixButt();
    ~MixButt() override;

    NameSlot& getChannelButton (int channel) const { return *channelButtons[(size_t) channel]; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    std::array<std::unique_ptr<NameSlot>, numChannels> channelButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixButt)
};
