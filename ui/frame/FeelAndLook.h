#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The page skin, kept by the controller for the life of the processor so that every editor draws from
// the same decoded images. Images are decoded on first use.
class FeelAndLook : public juce::Component
{
public:
    FeelAndLook() = default;
    ~FeelAndLook() override;

    // A dark w x h panel with a bevelled border at (x, y).
    void drawPanel (juce::Graphics& g, int x, int y, int w, int h, int unused);

    // The brushed-metal background, w x h at (0, 0), with the tint overlay at the tint's alpha.
    void drawBackground (juce::Graphics& g, int unusedX, int unusedY, int w, int h, juce::uint32 tint);

    bool isPanelSetLoaded() const noexcept { return panelLoaded; }

private:
    void loadPanelSet();
    void drawPanelBorder (juce::Graphics& g, int w, int h) const;
    juce::Image composePanel (int w, int h) const;

    bool panelLoaded = false;
    juce::Image cornerTL, cornerTR, cornerBL, cornerBR, edgeTop, edgeBottom, edgeLeft, edgeRight, texture, tintOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeelAndLook)
};
