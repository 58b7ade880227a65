#include "ui/frame/FeelAndLook.h"

#include <future>

#include "ui/frame/Artwork.h"

namespace
{
    using Artwork::Id;

    void drawStretched (juce::Graphics& g, const juce::Image& img, int x, int y, int w, int h)
    {
        if (img.isValid() && w > 0 && h > 0)
            g.drawImage (img, x, y, w, h, 0, 0, img.getWidth(), img.getHeight());
    }
}

FeelAndLook::~FeelAndLook()
{
    panel = {};
    frameTL = frameTR = frameBR = frameBL = frameTop = frameBottom = frameLeft = frameRight = {};
}

void FeelAndLook::loadFrameSet()
{
    frameTL = Artwork::get (Id::frameCornerTL);
    frameTR = Artwork::get (Id::frameCornerTR);
    frameBR = Artwork::get (Id::frameCornerBR);
    frameBL = Artwork::get (Id::frameCornerBL);
    frameTop = Artwork::get (Id::frameEdgeTop);
    frameBottom = Artwork::get (Id::frameEdgeBottom);
    frameLeft = Artwork::get (Id::frameEdgeLeft);
    frameRight = Artwork::get (Id::frameEdgeRight);
    frameLoaded = true;
}

void FeelAndLook::drawFrame (juce::Graphics& g, int x, int y, int w, int h)
{
    if (! frameLoaded)
        loadFrameSet();

    // Opaque black, so the images draw at full opacity; the colour stays set for the caller.
    g.setColour (juce::Colour (0xff000000));
    drawStretched (g, frameTL, x - 6, y - 6, 10, 10);
    drawStretched (g, frameTR, x + w - 4, y - 6, 10, 10);
    drawStretched (g, frameBR, x + w - 4, y + h - 4, 10, 10);
    drawStretched (g, frameBL, x - 6, y + h - 4, 10, 10);
    drawStretched (g, frameLeft, x - 6, y + 4, 4, h - 8);
    drawStretched (g, frameRight, x + w + 2, y + 4, 4, h - 8);
    drawStretched (g, frameTop, x + 4, y - 6, w - 8, 4);
    drawStretched (g, frameBottom, x + 4, y + h + 2, w - 8, 4);
}

void FeelAndLook::drawDropShadow (juce::Graphics& g, int x, int y, int w, int h, int innerWidth, int innerHeight)
{
    if (w <= 0 || h <= 0)
        return;
    juce::Image box (juce::Image::RGB, w, h, true);
    box.clear (box.getBounds(), juce::Colour (0xff000000));
    g.drawImageAt (box, x - (w - innerWidth) / 2, y - (h - innerHeight) / 2);
}

FeelAndLook::PanelSet FeelAndLook::panelSet (juce::Image (*picture) (Id))
{
    return { picture (Id::panelCornerTL), picture (Id::panelCornerTR), picture (Id::panelCornerBL),
             picture (Id::panelCornerBR), picture (Id::panelEdgeTop), picture (Id::panelEdgeBottom),
             picture (Id::panelEdgeLeft), picture (Id::panelEdgeRight), picture (Id::panelTexture),
             picture (Id::panelTint) };
}

void FeelAndLook::loadPanelSet()
{
    panel = panelSet (&Artwork::get);
    panelLoaded = true;
}

void FeelAndLook::drawPanelBorder (const PanelSet& set, juce::Graphics& g, int w, int h)
{
    drawStretched (g, set.edgeTop, 0, 0, w, 7);
    drawStretched (g, set.edgeBottom, 0, h - 7, w, 7);
    drawStretched (g, set.edgeLeft, 0, 0, 7, h);
    drawStretched (g, set.edgeRight, w - 7, 0, 7, h);

    const int c = set.cornerTL.isValid() ? set.cornerTL.getWidth() : 0;
    if (set.cornerTL.isValid()) g.drawImageAt (set.cornerTL, 0, 0);
    if (set.cornerTR.isValid()) g.drawImageAt (set.cornerTR, w - c, 0);
    if (set.cornerBL.isValid()) g.drawImageAt (set.cornerBL, 0, h - c);
    if (set.cornerBR.isValid()) g.drawImageAt (set.cornerBR, w - c, h - c);
}

void FeelAndLook::drawPanel (juce::Graphics& g, int x, int y, int w, int h, int)
{
    if (! panelLoaded)
        loadPanelSet();
    if (w <= 0 || h <= 0)
        return;

    g.drawImageAt (composePanel (w, h), x, y);
}

juce::Image FeelAndLook::composePanel (int w, int h) const
{
    juce::Image img (juce::Image::RGB, w, h, true);
    juce::Graphics ig (img);
    ig.fillAll (juce::Colour (0xff161616));
    drawPanelBorder (panel, ig, w, h);
    return img;
}

juce::Image FeelAndLook::composeBackground (int w, int h, juce::uint32 tint, const std::function<PanelSet()>& pictures)
{
    // Cleared to the panel colour, so rows that no texture band reaches are not left black.
    juce::Image img (juce::Image::RGB, w, h, true);
    {
        juce::Graphics ig (img);
        const auto set = pictures();
        ig.saveState();
        ig.fillAll (juce::Colour (0xff161616));
        drawPanelBorder (set, ig, w, h);
        ig.restoreState();

        if (set.texture.isValid())
        {
            const int srcW = w >= 1009 ? 1009 : w - 10;
            const int texH = set.texture.getHeight();
            auto piece = [&] (int y, int rows)
            {
                if (rows <= 0 || srcW <= 0)
                    return;
                // A source taller than the set.texture is cut to its rows at the same scale.
                const int srcRows = juce::jmin (rows, texH);
                const int dstRows = srcRows == rows ? rows : srcRows;
                ig.drawImage (set.texture, 5, y, w - 10, dstRows, 0, 0, srcW, srcRows);
            };

            if (h < 114)
                piece (5, h - 10);
            else
            {
                int y = 5;
                for (int band = 0; band < 10; ++band)
                {
                    piece (y, 114);
                    y += 114;
                    if (y > h - 124)
                    {
                        piece (y, h - y - 5);
                        break;
                    }
                }
            }
        }

        if (set.tintOverlay.isValid())
        {
            ig.setColour (juce::Colour (tint));
            ig.setOpacity (juce::Colour (tint).getFloatAlpha());
            ig.drawImage (set.tintOverlay, 0, 0, w, h, 0, 0, set.tintOverlay.getWidth(), set.tintOverlay.getHeight());
        }
    }
    return img;
}

namespace
{
    // The one background composed ahead, process-wide: its size, tint and picture to come.
    struct PreparedBackground
    {
        int w = 0, h = 0;
        juce::uint32 tint = 0;
        std::future<juce::Image> picture;
    };
    PreparedBackground prepared;   // message thread
}

void FeelAndLook::drawBackground (juce::Graphics& g, int, int, int w, int h, juce::uint32 tint)
{
    if (! panelLoaded)
        loadPanelSet();
    if (w <= 0 || h <= 0)
        return;

    juce::Image img;
    if (prepared.picture.valid())
    {
        const bool same = prepared.w == w && prepared.h == h && prepared.tint == tint;
        img = prepared.picture.get();
        if (! same)
            img = {};
    }
    if (! img.isValid())
        img = composeBackground (w, h, tint, [this] { return panel; });
    g.setColour (juce::Colour (0xff000000));
    g.setOpacity (1.0f);
    g.drawImageAt (img, 0, 0);
}

void FeelAndLook::prepareBackground (int w, int h, juce::uint32 tint)
{
    if (w <= 0 || h <= 0 || prepared.picture.valid())
        return;

    std::promise<void> contextMade;
    auto made = contextMade.get_future();
    prepared.w = w;
    prepared.h = h;
    prepared.tint = tint;
    prepared.picture = std::async (std::launch::async, [w, h, tint, promise = std::move (contextMade)]() mutable
    {
        return composeBackground (w, h, tint, [&promise]
        {
            promise.set_value();
            return panelSet (&Artwork::decoded);
        });
    });
    made.wait();
}
