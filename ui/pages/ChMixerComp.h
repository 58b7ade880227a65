#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/EditorPages.h"
#include "ui/frame/StsContListener.h"

#include <array>
#include <future>
#include <memory>

class EditorHost;
class MixButt;
class Mixer_Channel;

// The MIXER page: a strip per MIDI channel editing that channel's per-channel entries, and a bar of
// channel buttons naming each channel's program. It holds no parameter state: it shows the
// controller's values, sends every edit through the host and is refreshed by the frame's routing.
class ChMixerComp : public EditorPages::Mixer, public StsContListener, public juce::ChangeListener
{
public:
    static constexpr int numChannels = 16;
    static constexpr int pageCode = EditorPages::pageMixer;
    static constexpr int pageWidth = 944, pageHeight = 678;
    static constexpr int maxPendingEvents = 256;

    explicit ChMixerComp (EditorHost& host);
    ~ChMixerComp() override;

    // EditorPages::Mixer
    void showPage (juce::Rectangle<int> area) override;
    void refreshAllPrograms() override;
    void setParameter (int index, int value) override;
    int getMeterLevel (int channel) const override;
    void raiseMeter (int channel, int level) override;

    void refreshChannel (int channel);
    void refreshProgramSlot (int index, int value);
    void postChannelEvent (int type, int channel);

    void stsContChanged (StsCont* source, int64_t event) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    Mixer_Channel& getStrip (int channel) const { return *strips[(size_t) channel]; }
    MixButt& getButtonBar() const               { return *buttonBar; }
    int getMargin() const noexcept              { return margin; }
    const juce::Image& getPageImage() const     { if (pageReady.valid()) pageReady.wait(); return pageImage; }

private:
    void buildPanel();
    void createStrips();

    EditorHost& host;
    juce::Image pageImage;
    std::shared_future<void> pageReady;      // pageImage's pixels are written
    float scale = 1.0f;
    std::unique_ptr<MixButt> buttonBar;
    std::array<std::unique_ptr<Mixer_Channel>, numChannels> strips;
    int controlsPerStrip = 0;
    int margin = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChMixerComp)
};
