#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <future>
#include <memory>

class EditorHost;
class NameSlot;
class StsCont;
class Vu_Meter;

// One channel's mixer strip: effect-chain slots with their output switches, aux sends, pan and
// level, an activity meter and the category plate of the channel's program. The page, not the
// strip, listens to the controls.
class Mixer_Channel : public juce::Component
{
public:
    static constexpr int numControls = 15;       // entries 0..14 of the channel; 14 is never shown
    static constexpr int configuredControls = 14;
    static constexpr int stripWidth = 58, stripHeight = 582;

    // pageReady, when valid, is set once pageImage's pixels are written: paint waits for it.
    Mixer_Channel (EditorHost& host, int channel, const juce::Image& pageImage, std::shared_future<void> pageReady = {});
    ~Mixer_Channel() override;

    int getChannel() const noexcept                { return channel; }
    StsCont& getControl (int p) const              { return *controls[(size_t) p]; }
    Vu_Meter& getMeter() const                     { return *meter; }
    NameSlot& getCategoryPlate() const             { return *categoryPlate; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    const int channel;
    juce::Image stripImage;
    std::shared_future<void> stripReady;
    std::array<std::unique_ptr<StsCont>, numControls> controls;
    std::unique_ptr<Vu_Meter> meter;
    std::unique_ptr<NameSlot> categoryPlate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mixer_Channel)
};
