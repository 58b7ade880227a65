#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <future>
#include <vector>

#include "ui/frame/Artwork.h"

// The page skin, kept by the processor for as long as it lives, so that every editor draws from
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
    // The picture drawBackground draws (empty for an empty size). Message thread.
    juce::Image backgroundPicture (int w, int h, juce::uint32 tint);
    // The same picture to be taken on any thread: the one composed ahead when there is one (without
    // waiting for it here), otherwise composed now. Message thread.
    std::shared_future<juce::Image> backgroundPictureLater (int w, int h, juce::uint32 tint);

    // Composes on a thread of its own what the next drawBackground at this size and tint (of any
    // skin) draws; that call takes it, waiting for it if need be. Returns once the thread holds its
    // drawing context, so text drawn next (the framework's first font look-up takes a while) does
    // not hold it up. Two may be under way at once. bands: as composeBackground's, 0 for as many as
    // its size is worth. Message thread.
    static void prepareBackground (int w, int h, juce::uint32 tint, int bands = 0);

    // The background drawBackground draws, composed from the decoded artwork in the given number of
    // bands of rows, each on a thread of its own (the calling thread draws the first). Each band is
    // drawn by a context over a picture of the whole size, so every pixel is what one context drawing
    // the whole picture computes (bands 1).
    static juce::Image composeBackground (int w, int h, juce::uint32 tint, int bands);

    // A w x h picture drawn in bands of rows side by side: draw is called once per band, each on a
    // thread of its own (the calling thread draws the first), with a context clipped to the band's
    // rows over a picture of the whole size, so every pixel is what one context drawing the whole
    // picture computes. draw must first cover every pixel (a fill or an opaque picture), and may only
    // draw: it runs on several threads at once. contextsMade, when given, is called on the calling
    // thread once every context exists and before any band is drawn. into, when valid, is the w x h
    // picture of that format drawn on and returned (made ahead so that others can hold it meanwhile).
    static juce::Image drawInBands (juce::Image::PixelFormat format, int w, int h, int bands,
                                    const std::function<void()>& contextsMade, const std::function<void (juce::Graphics&)>& draw,
                                    juce::Image into = {});
    // How many bands a w x h picture is drawn in.
    static int backgroundBands (int w, int h);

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
    // The background's picture in bands; its pictures are asked for once the drawing contexts exist.
    static juce::Image composeBackground (int w, int h, juce::uint32 tint, int bands, const std::function<PanelSet()>& pictures);
    static void drawBackgroundInto (juce::Graphics& g, const PanelSet& set, int w, int h, juce::uint32 tint);

    // The backgrounds this skin drew, newest first: a repaint at the same size and tint draws the same
    // picture again rather than composing it anew. Message thread.
    struct ComposedBackground
    {
        int w = 0, h = 0;
        juce::uint32 tint = 0;
        juce::Image picture;
    };
    std::vector<ComposedBackground> composedBackgrounds;
    static constexpr size_t composedBackgroundsKept = 2;

    bool panelLoaded = false, frameLoaded = false;
    PanelSet panel;
    juce::Image frameTL, frameTR, frameBR, frameBL, frameTop, frameBottom, frameLeft, frameRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeelAndLook)
};
