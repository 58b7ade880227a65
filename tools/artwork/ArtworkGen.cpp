// Draws the editor's artwork and writes it as PNG files into a folder (default: resources/).
// The PNGs are kept in the tree and embedded into the plug-in; run this again after changing a look:
//     build/tools/ombrel-artwork resources
// Every image is drawn from fixed seeds, so a run gives the same bytes each time.

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
    using juce::Colour;

    void writePng (const juce::File& folder, const char* name, const juce::Image& image)
    {
        auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        else
            std::printf ("%-28s %4d x %-4d\n", name, image.getWidth(), image.getHeight());
    }

    // A row-wise random walk: long, fine streaks as left by a brushing wheel.
    void brush (juce::Image& img, juce::Colour base, float streak, float grain, int seed)
    {
        juce::Random r (seed);
        juce::Image::BitmapData data (img, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < img.getHeight(); ++y)
        {
            float rowOffset = (r.nextFloat() - 0.5f) * streak;
            float walk = 0.0f;
            for (int x = 0; x < img.getWidth(); ++x)
            {
                walk = walk * 0.985f + (r.nextFloat() - 0.5f) * grain;
                const float d = rowOffset + walk + (r.nextFloat() - 0.5f) * grain * 0.6f;
                auto c = base.brighter (0.0f);
                const auto adj = [d] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v + d * 255.0f)); };
                data.setPixelColour (x, y, Colour (adj (c.getRed()), adj (c.getGreen()), adj (c.getBlue())));
            }
        }
    }

    juce::Image brushedTexture()
    {
        juce::Image img (juce::Image::RGB, 1009, 114, true);
        brush (img, Colour (0xff2a2c2f), 0.035f, 0.018f, 5101);
        // A faint horizontal sheen, brighter at a third of the height, as anodised metal under studio light.
        juce::Graphics g (img);
        juce::ColourGradient sheen (Colour (0x14ffffff), 0.0f, 0.0f, Colour (0x18000000), 0.0f, 114.0f, false);
        sheen.addColour (0.35, Colour (0x10ffffff));
        sheen.addColour (0.6, Colour (0x00000000));
        g.setGradientFill (sheen);
        g.fillAll();
        return img;
    }

    juce::Image tintOverlay()
    {
        // Mostly transparent: darkens the edges and lifts the upper middle, so a flat band reads as a
        // slightly curved metal plate.
        juce::Image img (juce::Image::ARGB, 953, 253, true);
        juce::Graphics g (img);
        juce::ColourGradient vignette (Colour (0x00000000), 476.0f, 90.0f, Colour (0x66000000), 0.0f, 253.0f, true);
        g.setGradientFill (vignette);
        g.fillAll();
        juce::ColourGradient top (Colour (0x22ffffff), 0.0f, 0.0f, Colour (0x00ffffff), 0.0f, 40.0f, false);
        g.setGradientFill (top);
        g.fillRect (0, 0, 953, 40);
        return img;
    }

    // Bevel pieces of the panel border: light from the top left, a dark groove inside.
    juce::Image panelPiece (int w, int h, std::function<void (juce::Graphics&, int, int)> draw)
    {
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics g (img);
        draw (g, w, h);
        return img;
    }

    const Colour bevelLight (0xff5a5d62), bevelMid (0xff3a3c40), bevelDark (0xff0c0c0d), bevelEdge (0xff000000);

    void horizontalBevel (juce::Graphics& g, int w, bool top)
    {
        // Rows from the outside in.
        const Colour rows[7] = { bevelEdge, top ? bevelLight : bevelDark, top ? bevelLight.darker (0.2f) : bevelDark.brighter (0.1f),
                                 bevelMid, bevelMid.darker (0.2f), bevelDark, Colour (0xff1c1d1f) };
        for (int i = 0; i < 7; ++i)
        {
            g.setColour (rows[i]);
            g.fillRect (0, top ? i : 6 - i, w, 1);
        }
    }

    void verticalBevel (juce::Graphics& g, int h, bool left)
    {
        const Colour cols[7] = { bevelEdge, left ? bevelLight.darker (0.1f) : bevelDark, left ? bevelLight.darker (0.3f) : bevelDark.brighter (0.1f),
                                 bevelMid, bevelMid.darker (0.2f), bevelDark, Colour (0xff1c1d1f) };
        for (int i = 0; i < 7; ++i)
        {
            g.setColour (cols[i]);
            g.fillRect (left ? i : 6 - i, 0, 1, h);
        }
    }

    juce::Image panelCorner (bool left, bool top)
    {
        return panelPiece (7, 7, [=] (juce::Graphics& g, int, int)
        {
            // Rounded outer corner: the two bevels meet along the diagonal.
            juce::Image h (juce::Image::ARGB, 7, 7, true), v (juce::Image::ARGB, 7, 7, true);
            { juce::Graphics gh (h); horizontalBevel (gh, 7, top); }
            { juce::Graphics gv (v); verticalBevel (gv, 7, left); }
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x)
                {
                    const int dx = left ? x : 6 - x, dy = top ? y : 6 - y;
                    const auto c = dy <= dx ? h.getPixelAt (x, y) : v.getPixelAt (x, y);
                    g.setColour (c);
                    g.fillRect (x, y, 1, 1);
                }
            // Cut the outermost pixel for a softly rounded corner.
            g.setColour (Colour (0xff000000));
            g.fillRect (left ? 0 : 6, top ? 0 : 6, 1, 1);
        });
    }

    // The bar's logo: product name in machined chrome with an engraved shadow.
    juce::Image logo()
    {
        juce::Image img (juce::Image::ARGB, 564, 62, true);
        juce::Graphics g (img);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        juce::Font heavy ("Arial", 50.0f, juce::Font::bold);
        juce::Font light ("Arial", 44.0f, juce::Font::plain);
        light.setExtraKerningFactor (0.16f);

        juce::GlyphArrangement tz, om;
        tz.addLineOfText (heavy, "TZ5", 6.0f, 49.0f);
        const float tzRight = tz.getBoundingBox (0, -1, true).getRight();
        om.addLineOfText (light, "OMBREL", tzRight + 26.0f, 48.0f);

        juce::Path tzPath, omPath;
        tz.createPath (tzPath);
        om.createPath (omPath);

        // Widen the lettering to the logo's full width, as an extended face.
        const float right = om.getBoundingBox (0, -1, true).getRight();
        const auto widen = juce::AffineTransform::scale (552.0f / right, 1.0f);
        tzPath.applyTransform (widen);
        omPath.applyTransform (widen);
        const float tzRightWide = tzRight * 552.0f / right;

        // Engraved shadow one pixel down-right.
        g.setColour (Colour (0xc0000000));
        g.fillPath (tzPath, juce::AffineTransform::translation (1.5f, 2.0f));
        g.fillPath (omPath, juce::AffineTransform::translation (1.5f, 2.0f));

        // Chrome: bright upper half, a horizon line, darker lower half with a warm bounce.
        juce::ColourGradient chrome (Colour (0xfff4f6f8), 0.0f, 8.0f, Colour (0xff8d9299), 0.0f, 52.0f, false);
        chrome.addColour (0.45, Colour (0xffd4d8dd));
        chrome.addColour (0.52, Colour (0xff6f747b));
        chrome.addColour (0.8, Colour (0xffa9adb3));
        g.setGradientFill (chrome);
        g.fillPath (tzPath);

        juce::ColourGradient satin (Colour (0xffc9cdd2), 0.0f, 10.0f, Colour (0xff7b8088), 0.0f, 52.0f, false);
        g.setGradientFill (satin);
        g.fillPath (omPath);

        // The accent: a blue status bar between the two words, as the keyboard's panel LEDs.
        const float x = tzRightWide + 11.0f;
        juce::ColourGradient led (Colour (0xff71adff), x, 14.0f, Colour (0xff0063e8), x, 48.0f, false);
        g.setGradientFill (led);
        g.fillRoundedRectangle (x, 12.0f, 6.0f, 36.0f, 2.0f);
        g.setColour (Colour (0x4071adff));
        g.drawRoundedRectangle (x - 1.5f, 10.5f, 9.0f, 39.0f, 3.0f, 1.0f);

        g.setColour (Colour (0x50ffffff));
        g.strokePath (tzPath, juce::PathStrokeType (0.8f));
        return img;
    }

    // End cheek: oiled walnut with vertical grain, rounded by light from the left.
    juce::Image woodSide()
    {
        juce::Image img (juce::Image::RGB, 22, 768, true);
        juce::Random r (7310);
        float phase[22];
        for (auto& p : phase)
            p = r.nextFloat() * 6.283f;
        juce::Image::BitmapData data (img, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 22; ++x)
            {
                const float grain = std::sin ((float) x * 1.7f + std::sin ((float) y * 0.013f + phase[x % 22]) * 2.2f
                                              + (float) y * 0.002f);
                const float fine = (r.nextFloat() - 0.5f) * 0.05f;
                const float shade = 0.78f + 0.18f * std::sin ((float) x / 21.0f * 3.1416f) - (x == 0 || x == 21 ? 0.35f : 0.0f);
                const float v = juce::jlimit (0.0f, 1.2f, shade + grain * 0.08f + fine);
                const auto c = Colour::fromFloatRGBA (0.36f * v, 0.20f * v, 0.11f * v, 1.0f);
                data.setPixelColour (x, y, c);
            }
        juce::Graphics g (img);
        juce::ColourGradient sheen (Colour (0x00ffffff), 0.0f, 0.0f, Colour (0x00ffffff), 22.0f, 0.0f, false);
        sheen.addColour (0.3, Colour (0x22ffe0c0));
        g.setGradientFill (sheen);
        g.fillAll();
        return img;
    }

    // Window-tool strip: three 17 x 15 glyph cells (move, shrink, close), normal row on top.
    juce::Image windowTools()
    {
        juce::Image img (juce::Image::ARGB, 54, 30, true);
        juce::Graphics g (img);
        for (int row = 0; row < 2; ++row)
            for (int cell = 0; cell < 3; ++cell)
            {
                const juce::Rectangle<float> box ((float) (cell * 18) + 1.0f, (float) (row * 15) + 1.0f, 15.0f, 13.0f);
                g.setColour (row == 0 ? Colour (0xff2b2d30) : Colour (0xff3b3e42));
                g.fillRoundedRectangle (box, 2.5f);
                g.setColour (Colour (0xff7e7e7e));
                g.drawRoundedRectangle (box.reduced (0.5f), 2.5f, 1.0f);
                g.setColour (row == 0 ? Colour (0xffc8c8c8) : Colour (0xff71adff));
                const auto c = box.getCentre();
                if (cell == 2)
                {
                    g.drawLine (c.x - 3.5f, c.y - 3.5f, c.x + 3.5f, c.y + 3.5f, 1.6f);
                    g.drawLine (c.x - 3.5f, c.y + 3.5f, c.x + 3.5f, c.y - 3.5f, 1.6f);
                }
                else if (cell == 1)
                    g.fillRect (c.x - 4.0f, c.y + 2.0f, 8.0f, 1.6f);
                else
                {
                    for (int i = -1; i <= 1; ++i)
                        g.fillRect (c.x - 4.0f, c.y + (float) i * 3.0f - 0.6f, 8.0f, 1.2f);
                }
            }
        return img;
    }
}

void writeListAndDisplayArt (const juce::File& folder);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "resources");
    folder.createDirectory();

    writePng (folder, "logo.png", logo());
    writePng (folder, "wood_side.png", woodSide());
    writePng (folder, "window_tools.png", windowTools());
    writePng (folder, "panel_texture.png", brushedTexture());
    writePng (folder, "panel_tint.png", tintOverlay());
    writePng (folder, "panel_corner_tl.png", panelCorner (true, true));
    writePng (folder, "panel_corner_tr.png", panelCorner (false, true));
    writePng (folder, "panel_corner_bl.png", panelCorner (true, false));
    writePng (folder, "panel_corner_br.png", panelCorner (false, false));
    writePng (folder, "panel_edge_top.png", panelPiece (50, 7, [] (juce::Graphics& g, int w, int) { horizontalBevel (g, w, true); }));
    writePng (folder, "panel_edge_bottom.png", panelPiece (50, 7, [] (juce::Graphics& g, int w, int) { horizontalBevel (g, w, false); }));
    writePng (folder, "panel_edge_left.png", panelPiece (7, 50, [] (juce::Graphics& g, int, int h) { verticalBevel (g, h, true); }));
    writePng (folder, "panel_edge_right.png", panelPiece (7, 50, [] (juce::Graphics& g, int, int h) { verticalBevel (g, h, false); }));
    writeListAndDisplayArt (folder);
    return 0;
}

// Object lists, the LCD-style display and the mixer's activity meter.
void writeListAndDisplayArt (const juce::File& folder)
{
    using juce::Colour;

    // List background: a dark glass panel, a little lighter at the top.
    {
        juce::Image img (juce::Image::ARGB, 246, 360, true);
        juce::Graphics g (img);
        juce::ColourGradient glass (Colour (0xff24272c), 0.0f, 0.0f, Colour (0xff0d0e10), 0.0f, 360.0f, false);
        glass.addColour (0.08, Colour (0xff1c1f23));
        g.setGradientFill (glass);
        g.fillAll();
        juce::Random r (24601);
        for (int i = 0; i < 1400; ++i)
        {
            g.setColour (Colour (0x0affffff));
            g.fillRect (r.nextInt (246), r.nextInt (360), 1, 1);
        }
        writePng (folder, "grid_background.png", img);
    }

    // Scroll thumb: a small raised grip with three ridges.
    {
        juce::Image img (juce::Image::ARGB, 25, 43, true);
        juce::Graphics g (img);
        const juce::Rectangle<float> body (1.0f, 1.0f, 23.0f, 41.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff5b5f66), 0.0f, 0.0f, Colour (0xff2c2e32), 25.0f, 0.0f, false));
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (Colour (0xff8a8f96));
        g.drawRoundedRectangle (body.reduced (0.5f), 3.0f, 1.0f);
        for (int i = -1; i <= 1; ++i)
        {
            g.setColour (Colour (0xff1c1d20));
            g.fillRect (6.0f, 20.0f + (float) i * 5.0f, 13.0f, 1.0f);
            g.setColour (Colour (0xff7d8189));
            g.fillRect (6.0f, 21.0f + (float) i * 5.0f, 13.0f, 1.0f);
        }
        writePng (folder, "grid_thumb.png", img);
    }

    // Display panels: 21 columns (the picture kinds) x 5 rows (their variants) of 212 x 103 tiles.
    // Each tile is a back-lit LCD glass with a line-art emblem in the lower right.
    {
        constexpr int tw = 212, th = 103, cols = 21, rows = 5;
        juce::Image img (juce::Image::ARGB, 4453, 520, true);
        juce::Graphics g (img);
        g.fillAll (Colour (0xff05070a));
        const Colour ink (0xff7fb8d8);
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r)
            {
                const float x = (float) (c * tw), y = (float) (r * th);
                juce::Graphics::ScopedSaveState s (g);
                g.reduceClipRegion (c * tw, r * th, tw, th);
                juce::ColourGradient lcd (Colour (0xff16303f), x, y, Colour (0xff0a1820), x, y + (float) th, false);
                g.setGradientFill (lcd);
                g.fillRoundedRectangle (x + 1.0f, y + 1.0f, (float) tw - 2.0f, (float) th - 2.0f, 4.0f);
                g.setColour (Colour (0xff2d4f63));
                g.drawRoundedRectangle (x + 1.5f, y + 1.5f, (float) tw - 3.0f, (float) th - 3.0f, 4.0f, 1.0f);
                if (c == 0 && r == 0)
                    continue;   // the blank tile

                // Emblem box in the lower right, below the highlight bar.
                const juce::Rectangle<float> box (x + 112.0f, y + 56.0f, 92.0f, 40.0f);
                g.setColour (ink.withAlpha (0.85f));
                const int motif = c % 7;
                if (motif == 1 || motif == 3)          // keys
                {
                    for (int k = 0; k < 8; ++k)
                        g.drawRect (box.getX() + (float) k * 11.0f, box.getY() + 4.0f, 11.0f, 32.0f, 1.0f);
                    for (int k : { 0, 1, 3, 4, 5 })
                        g.fillRect (box.getX() + 7.5f + (float) k * 11.0f, box.getY() + 4.0f, 7.0f, 19.0f);
                }
                else if (motif == 4)                   // drawbars
                {
                    for (int k = 0; k < 9; ++k)
                        g.fillRect (box.getX() + 4.0f + (float) k * 9.5f, box.getY() + 2.0f, 5.0f, 8.0f + (float) ((k * 7 + r * 3) % 28));
                }
                else if (motif == 2)                   // tines
                {
                    for (int k = 0; k < 7; ++k)
                        g.drawLine (box.getX() + 6.0f + (float) k * 12.0f, box.getBottom() - 4.0f,
                                    box.getX() + 6.0f + (float) k * 12.0f, box.getY() + 4.0f + (float) k * 3.0f, 2.0f);
                }
                else                                   // waveforms of several shapes
                {
                    juce::Path wave;
                    const float mid = box.getCentreY();
                    for (int i = 0; i <= 88; ++i)
                    {
                        const float t = (float) i / 88.0f;
                        const float phase = t * 6.2832f * (1.5f + (float) (c % 4));
                        float v = std::sin (phase);
                        if (motif == 5) v = v > 0 ? 1.0f : -1.0f;
                        if (motif == 6) v = 2.0f * (phase / 6.2832f - std::floor (phase / 6.2832f)) - 1.0f;
                        if (motif == 0) v *= std::exp (-2.5f * t);
                        const juce::Point<float> p (box.getX() + 2.0f + (float) i, mid - v * 14.0f);
                        if (i == 0) wave.startNewSubPath (p); else wave.lineTo (p);
                    }
                    g.strokePath (wave, juce::PathStrokeType (1.6f));
                }
                // The variant as small pips along the bottom left.
                for (int k = 0; k < r; ++k)
                    g.fillEllipse (x + 10.0f + (float) k * 9.0f, y + 86.0f, 5.0f, 5.0f);
            }
        writePng (folder, "lcd_panels.png", img);
    }

    // Activity meter: red at the top through amber to green at the bottom.
    {
        juce::Image img (juce::Image::ARGB, 3, 107, true);
        juce::Graphics g (img);
        juce::ColourGradient meter (Colour (0xffff3b2f), 0.0f, 0.0f, Colour (0xff2fd05a), 0.0f, 107.0f, false);
        meter.addColour (0.18, Colour (0xffffb020));
        meter.addColour (0.4, Colour (0xff9be03a));
        g.setGradientFill (meter);
        g.fillAll();
        writePng (folder, "meter_gradient.png", img);
    }
}
