// Draws the editor's artwork and writes it as PNG files into a folder (default: resources/).
// The PNGs are kept in the tree and embedded into the plug-in; run this again after changing a look:
//     build/tools/ombrel-artwork resources
// Every image is drawn from fixed seeds, so a run gives the same bytes each time.

#include "ArtworkPaint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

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
    juce::Image logoImage()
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

    // The bevelled frame drawn around a child: a raised chrome lip, light from the top left, falling
    // into a black gap at the child's edge. Corners 10 x 10, edges 267 x 4 and 4 x 425.
    const Colour frameRows[4] = { Colour (0xff0a0a0b), Colour (0xff8a8f96), Colour (0xff464a4f), Colour (0xff050506) };

    juce::Image frameEdge (bool horizontal, bool lit)
    {
        const int w = horizontal ? 267 : 4, h = horizontal ? 4 : 425;
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics g (img);
        for (int i = 0; i < 4; ++i)
        {
            // Rows (or columns) from the outside in; the shaded side is darker.
            auto c = frameRows[i];
            if (! lit && i == 1)
                c = c.darker (0.9f);
            g.setColour (c);
            if (horizontal)
                g.fillRect (0, lit ? i : 3 - i, w, 1);
            else
                g.fillRect (lit ? i : 3 - i, 0, 1, h);
        }
        return img;
    }

    juce::Image frameCorner (bool left, bool top)
    {
        // The four bands turn the corner around a point 5 pixels in from the outer corner, so the
        // outer rim is rounded; the quarter inside the bands (the child's corner) stays transparent.
        juce::Image img (juce::Image::ARGB, 10, 10, true);
        juce::Image::BitmapData data (img, juce::Image::BitmapData::writeOnly);
        auto bandColour = [] (int band, float light)
        {
            auto c = frameRows[band];
            return band == 1 ? c.darker (0.9f).interpolatedWith (c, light) : c;
        };
        const float lightH = top ? 1.0f : 0.0f, lightV = left ? 1.0f : 0.0f;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const float qx = (left ? (float) x : 9.0f - (float) x) + 0.5f;
                const float qy = (top ? (float) y : 9.0f - (float) y) + 0.5f;
                Colour c (0x00000000);
                if (qx >= 5.0f && qy < 4.0f)
                    c = bandColour ((int) qy, lightH);
                else if (qy >= 5.0f && qx < 4.0f)
                    c = bandColour ((int) qx, lightV);
                else if (qx < 5.0f && qy < 5.0f)
                {
                    const float d = std::hypot (5.0f - qx, 5.0f - qy);
                    if (d <= 5.3f && d >= 1.0f)
                    {
                        const float t = std::atan2 (5.0f - qy, 5.0f - qx) / 1.5708f;   // 0 along the side, 1 along the top
                        c = bandColour (juce::jlimit (0, 3, (int) (5.0f - d)), lightV + (lightH - lightV) * t);
                        if (d > 4.8f)
                            c = c.withMultipliedAlpha ((5.3f - d) * 2.0f);
                    }
                }
                data.setPixelColour (x, y, c);
            }
        return img;
    }
}

juce::Image art::logo() { return logoImage(); }

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI init;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "resources");
    folder.createDirectory();

    writePng (folder, "logo.png", logoImage());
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
    writePng (folder, "frame_corner_tl.png", frameCorner (true, true));
    writePng (folder, "frame_corner_tr.png", frameCorner (false, true));
    writePng (folder, "frame_corner_br.png", frameCorner (false, false));
    writePng (folder, "frame_corner_bl.png", frameCorner (true, false));
    writePng (folder, "frame_edge_top.png", frameEdge (true, true));
    writePng (folder, "frame_edge_bottom.png", frameEdge (true, false));
    writePng (folder, "frame_edge_left.png", frameEdge (false, true));
    writePng (folder, "frame_edge_right.png", frameEdge (false, false));

    // With a second argument: also a contact sheet of the generated images (small ones enlarged),
    // for looking at them together.
    std::vector<std::pair<juce::String, juce::Image>> drawn;
    for (auto* list : { &art::widgetArtwork, &art::pageArtwork })
        for (auto& item : (*list)())
        {
            auto img = item.draw();
            writePng (folder, item.fileName, img);
            drawn.emplace_back (item.fileName, img);
        }

    if (argc > 2)
    {
        juce::Image sheet (juce::Image::RGB, 1600, 2200, true);
        juce::Graphics g (sheet);
        g.fillAll (Colour (0xff6a6d72));
        int x = 8, y = 8, rowH = 0;
        // Further arguments pick the images to show by part of their names.
        juce::StringArray picks;
        for (int i = 3; i < argc; ++i)
            picks.add (argv[i]);
        for (auto& [name, img] : drawn)
        {
            if (! picks.isEmpty() && std::none_of (picks.begin(), picks.end(), [&name = name] (const juce::String& p) { return name.contains (p); }))
                continue;
            const int zoom = juce::jmax (1, juce::jmin (4, 200 / juce::jmax (img.getWidth(), img.getHeight())));
            int w = img.getWidth() * zoom, h = img.getHeight() * zoom;
            if (w > 1580) { w = 1580; h = img.getHeight() * 1580 / img.getWidth(); }
            if (x + w > 1592) { x = 8; y += rowH + 16; rowH = 0; }
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (img, x, y, w, h, 0, 0, img.getWidth(), img.getHeight());
            g.setColour (Colour (0xffffffff));
            g.setFont (10.0f);
            g.drawText (name, x, y + h, juce::jmax (w, 80), 12, juce::Justification::left, false);
            x += juce::jmax (w, 80) + 10;
            rowH = juce::jmax (rowH, h + 12);
        }
        writePng (juce::File::getCurrentWorkingDirectory(), argv[2], sheet.getClippedImage ({ 0, 0, 1600, juce::jmin (2200, y + rowH + 8) }));
    }
    return 0;
}
