#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's shared widget images, decoded when the first editor opens and held for the life of the
// processor, so every editor that is opened draws from the same decoded artwork (the image cache
// shares them with widgets that load the same data themselves). Sizes and slicing: ui/frame/Artwork.h.
class StsResor : public juce::Component
{
public:
    StsResor();
    ~StsResor() override;

    // A titled group box 210 pixels high at (x, y): grey title bar between two caps, a rounded outline,
    // the title centred in the bar.
    static void drawTextPlate (juce::Graphics& g, int x, int y, int w, int unused, const juce::String& title);

    // Knob filmstrips (55 frames of 46 x 46 at a 47-pixel pitch), plain and lit, and the knob's shadow.
    juce::Image knobFrames, knobFramesLit, knobBase;
    // The vertical slider's cap.
    juce::Image valuePlate;
    // The selector box parts, kept loaded for the controls that load the same data.
    juce::Image selectorBox, selectorButton, selectorOverlay;
    // Piano keys: white and black, up and down.
    juce::Image whiteKey, whiteKeyDown, blackKey, blackKeyDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsResor)
};
