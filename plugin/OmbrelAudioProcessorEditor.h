#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "ui/frame/EditorPages.h"

class OmbrelAudioProcessor;
class MainComp;

// The window content the host shows: the main component, a resize corner within fixed limits, and
// the size kept in the processor so that the next editor opens at the last size.
class OmbrelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OmbrelAudioProcessorEditor (OmbrelAudioProcessor& processor, EditorPages pages = EditorPages::standard());
    ~OmbrelAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    MainComp* getMainComp() const noexcept                       { return mainComp.get(); }
    juce::ResizableCornerComponent* getCorner() const noexcept   { return corner.get(); }
    juce::ComponentBoundsConstrainer& getLimits() noexcept { return limits; }

    static constexpr int minWidth = 452, minHeight = 150, maxWidth = 1233, maxHeight = 1092;

private:
    OmbrelAudioProcessor& owner;
    juce::ComponentBoundsConstrainer limits;
    std::unique_ptr<juce::TooltipWindow> tooltips;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> corner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmbrelAudioProcessorEditor)
};
