#include "ui/frame/FeelAndLook.h"

#include <BinaryData.h>

namespace
{
    juce::Image cached (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    void drawStretched (juce::Graphics& g, const juce::Image& img, int x, int y, int w, int h)
    {
        if (img.isValid() && w > 0 && h > 0)
            g.drawImage (img, x, y, w, h, 0, 0, img.getWidth(), img.getHeight());
    }
}

FeelAndLook::~FeelAndLook()
{
    cornerTL = cornerTR = cornerBL = cornerBR = edgeTop = edgeBottom = edgeLeft = edgeRight = texture = tintOverlay = {};
}

void FeelAndLook::loadPanelSet()
{
    using namespace OmbrelData;
    cornerTL = cached (panel_corner_tl_png, panel_corner_tl_pngSize);
    cornerTR = cached (panel_corner_tr_png, panel_corner_tr_pngSize);
    cornerBL = cached (panel_corner_bl_png, panel_corner_bl_pngSize);
    cornerBR = cached (panel_corner_br_png, panel_corner_br_pngSize);
    edgeTop = cached (panel_edge_top_png, panel_edge_top_pngSize);
    edgeBottom = cached (panel_edge_bottom_png, panel_edge_bottom_pngSize);
    edgeLeft = cached (panel_edge_left_png, panel_edge_left_pngSize);
    edgeRight = cached (panel_edge_right_png, panel_edge_right_pngSize);
    texture = cached (panel_texture_png, panel_texture_pngSize);
    tintOverlay = cached (panel_tint_png, panel_tint_pngSize);
    panelLoaded = true;
}

void FeelAndLook::drawPanelBorder (juce::Graphics& g, int w, int h) const
{
    drawStretched (g, edgeTop, 0, 0, w, 7);
    drawStretched (g, edgeBottom, 0, h - 7, w, 7);
    drawStretched (g, edgeLeft, 0, 0, 7, h);
    drawStretched (g, edgeRight, w - 7, 0, 7, h);

    const int c = cornerTL.isValid() ? cornerTL.getWidth() : 0;
    if (cornerTL.isValid()) g.drawImageAt (cornerTL, 0, 0);
    if (cornerTR.isValid()) g.drawImageAt (cornerTR, w - c, 0);
    if (cornerBL.isValid()) g.drawImageAt (cornerBL, 0, h - c);
    if (cornerBR.isValid()) g.drawImageAt (cornerBR, w - c, h - c);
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
    drawPanelBorder (ig, w, h);
    return img;
}

void FeelAndLook::drawBackground (juce::Graphics& g, int, int, int w, int h, juce::uint32 tint)
{
    if (! panelLoaded)
        loadPanelSet();
    if (w <= 0 || h <= 0)
        return;

    // Cleared to the panel colour, so rows that no texture band reaches are not left black.
    auto img = composePanel (w, h);
    {
        juce::Graphics ig (img);
        g.setColour (juce::Colour (0xff000000));

        if (texture.isValid())
        {
            const int srcW = w >= 1009 ? 1009 : w - 10;
            const int texH = texture.getHeight();
            auto piece = [&] (int y, int rows)
            {
                if (rows <= 0 || srcW <= 0)
                    return;
                // A source taller than the texture is cut to its rows at the same scale.
                const int srcRows = juce::jmin (rows, texH);
                const int dstRows = srcRows == rows ? rows : srcRows;
                ig.drawImage (texture, 5, y, w - 10, dstRows, 0, 0, srcW, srcRows);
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

        if (tintOverlay.isValid())
        {
            ig.setColour (juce::Colour (tint));
            ig.setOpacity (juce::Colour (tint).getFloatAlpha());
            ig.drawImage (tintOverlay, 0, 0, w, h, 0, 0, tintOverlay.getWidth(), tintOverlay.getHeight());
        }
    }
    g.setOpacity (1.0f);
    g.drawImageAt (img, 0, 0);
}
