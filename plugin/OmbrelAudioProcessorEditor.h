#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "plugin/StandardEditorPages.h"
#include "ui/frame/WindowEventPump.h"

class OmbrelAudioProcessor;
class MainComp;

// The window content the host shows: the main component, a resize corner within fixed limits, and
// the size kept in the processor so that the next editor opens at the last size.
//
// Hosts ask for the editor's size before they open it, and the framework makes an editor to answer,
// deletes it and makes another for the opening. An editor made by the processor therefore starts as
// a frame of the right size only, and builds the main component when it is first put on screen: the
// main component (and with it the splash of a processor's first editor) is built once per opening.
class OmbrelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // When the main component is built: at once, or when the editor is first put on screen (or
    // getMainComp asks for it first).
    enum class Build { now, whenShown };

    explicit OmbrelAudioProcessorEditor (OmbrelAudioProcessor& processor, EditorPages pages = standardEditorPages(),
                                         Build build = Build::now);
    ~OmbrelAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The main component, built now if it was not yet.
    MainComp* getMainComp();
    bool isMainCompBuilt() const noexcept                        { return mainComp != nullptr; }
    juce::ResizableCornerComponent* getCorner() const noexcept   { return corner.get(); }
    juce::ComponentBoundsConstrainer& getLimits() noexcept { return limits; }

    static constexpr int minWidth = 452, minHeight = 150, maxWidth = 1233, maxHeight = 1092;

private:
    void buildMainComp();

    // Sees the pointer go down and up anywhere in the editor, after the control under it: letting go
    // ends the host gestures that the editor's edits began.
    struct PointerWatch : juce::MouseListener
    {
        explicit PointerWatch (OmbrelAudioProcessor& p) : processor (p) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        OmbrelAudioProcessor& processor;
    };

    OmbrelAudioProcessor& owner;
    PointerWatch pointerWatch { owner };
    EditorPages pages;
    juce::ComponentBoundsConstrainer limits;
    std::unique_ptr<juce::TooltipWindow> tooltips;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> corner;
    // While the editor is open, what closing one of its windows uncovers is drawn again at once.
    WindowEventPump windowEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmbrelAudioProcessorEditor)
};
