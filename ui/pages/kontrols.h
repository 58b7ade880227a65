#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/EditorPages.h"
#include "ui/frame/StsContListener.h"
#include "ui/frame/stsbutListener.h"

#include <array>
#include <memory>

class ChannelCntrClass;
class EditorHost;
class StsBut;
class StsCont;
class StsLabel;

// The CONTROLS page: 27 controller controls of one MIDI channel (nine knobs, nine drawbar sliders,
// nine switches), sixteen channel buttons choosing the channel, and a small display per channel
// showing its slider values and wheels. Every value comes from the controller; an edit goes through
// the processor like host automation, so the host records it and the keyboard receives it.
class kontrols : public EditorPages::Controls, public StsContListener, public stsbutListener,
                 public juce::ChangeListener
{
public:
    static constexpr int numChannels = 16, numColumns = 9, numSlots = 27;
    static constexpr int panelWidth = 950, panelHeight = 420;
    static constexpr int pageCode = EditorPages::pageControls;
    // The controller entry of a slot (sliders 0..8, knobs 9..17, switches 18..26) on a channel.
    static int slotEntry (int slot, int channel) noexcept;

    explicit kontrols (EditorHost& host);
    ~kontrols() override;

    // EditorPages::Controls
    void setChannel (int channel) override;
    void showPage (juce::Rectangle<int> area) override;
    void refreshAll() override;
    void setPitchBend (int channel, int value) override;
    void setModWheel (int channel, int value) override;
    void updateParameter (int index, int value) override;

    void stsContChanged (StsCont* source, int64_t event) override;
    void stsbutClicked (StsBut* source, int id) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    // The panel behind the controls; built once, its content never changes.
    static juce::Image renderBackground (EditorHost& host);

    int getCurrentChannel() const noexcept              { return currentChannel; }
    int getMarginX() const noexcept                     { return marginX; }
    StsCont& getSlider (int k) const                    { return *sliders[(size_t) k]; }
    StsCont& getKnob (int k) const                      { return *knobs[(size_t) k]; }
    StsCont& getToggle (int k) const                    { return *toggles[(size_t) k]; }
    StsCont& getSlot (int slot) const;
    StsBut& getChannelButton (int i) const              { return *channelButtons[(size_t) i]; }
    ChannelCntrClass& getChannelDisplay (int i) const   { return *channelDisplays[(size_t) i]; }
    StsLabel& getNameLabel() const                      { return *nameLabel; }

private:
    void bindControls (int channel);

    EditorHost& host;
    int currentChannel = 0;
    int marginX = 0, marginY = 20, pageWidth = 0, pageHeight = 0;
    std::array<std::unique_ptr<StsCont>, numColumns> sliders, knobs, toggles;
    std::array<std::unique_ptr<StsBut>, numChannels> channelButtons;
    std::array<std::unique_ptr<ChannelCntrClass>, numChannels> channelDisplays;
    std::unique_ptr<StsLabel> nameLabel;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (kontrols)
};
