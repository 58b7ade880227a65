#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "ui/frame/Artwork.h"

// The page skin, kept by the controller for the life of the processor so that every editor draws from
// the same decoded images. Images are decoded on first use; a set that failed to decode is not retried.
class FeelAndLook : public juce::Component
{
public:
    FeelAndLook() = default;
    ~FeelAndLook() override;

    // A bevelled frame 6 pixels outside the rectangle (x, y, w, h), drawn straight onto the context.
    // Leaves the context's colour opaque black.
    void drawFrame (juce::Graphics& g, int x, int y, int w, int h);

    // A dark w x h panel with a bevelled border at (x, y), at the context's current opacity.
    void drawPanel (juce::Graphics& g, int x, int y, int w, int h, int unused);

    // The brushed-metal background, w x h at (0, 0), with the tint overlay at the tint's alpha.
    void drawBackground (juce::Graphics& g, int unusedX, int unusedY, int w, int h, juce::uint32 tint);

    // Composes on a thread of its own what the next drawBackground at this size and tint (of any
    // skin) draws; that call takes it, waiting for it if need be. Returns once the thread holds its
    // drawing context, so text drawn next (the framework's first font look-up takes a while) does
    // not hold it up. Message thread.
    static void prepareBackground (int w, int h, juce::uint32 tint);

    // A w x h black box centred on the rectangle (x, y, innerWidth, innerHeight): the well behind a display.
    static void drawDropShadow (juce::Graphics& g, int x, int y, int w, int h, int innerWidth, int innerHeight);

    bool isPanelSetLoaded() const noexcept { return panelLoaded; }
    bool isFrameSetLoaded() const noexcept { return frameLoaded; }

private:
    void loadPanelSet();
    void loadFrameSet();

    struct PanelSet
    {
        juce::Image cornerTL, cornerTR, cornerBL, cornerBR, edgeTop, edgeBottom, edgeLeft, edgeRight, texture, tintOverlay;
    };
    static PanelSet panelSet (juce::Image (*picture) (Artwork::Id));
    static void drawPanelBorder (const PanelSet& set, juce::Graphics& g, int w, int h);
    juce::Image composePanel (int w, int h) const;
    // The background's picture; its pictures are asked for once the drawing context exists.
    static juce::Image composeBackground (int w, int h, juce::uint32 tint, const std::function<PanelSet()>& pictures);

    bool panelLoaded = false, frameLoaded = false;
    PanelSet panel;
    juce::Image frameTL, frameTR, frameBR, frameBL, frameTop, frameBottom, frameLeft, frameRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeelAndLook)
};
