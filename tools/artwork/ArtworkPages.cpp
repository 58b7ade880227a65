// The pages' artwork: the display tiles, panel backgrounds, the keyboard strip's parts, the channel
// display and the about picture.

#include "ArtworkPaint.h"

namespace art
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // ---- Display tiles: 21 columns x 5 rows of 212 x 103 (a category per column, its sub-categories
    // down the rows). Each is a blue LCD with a faint pictogram of its sound family at the right.

    void waveform (Graphics& g, Rect r, std::function<float (float)> f, Colour c, float thickness = 1.6f)
    {
        juce::Path p;
        for (int i = 0; i <= 120; ++i)
        {
            const float t = (float) i / 120.0f;
            const float x = r.getX() + t * r.getWidth(), y = r.getCentreY() - f (t) * r.getHeight() * 0.5f;
            if (i == 0) p.startNewSubPath (x, y); else p.lineTo (x, y);
        }
        g.setColour (c);
        g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void pictogram (Graphics& g, int column, int row, Rect r, Colour c)
    {
        const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        auto frac = [] (float t) { return t - std::floor (t); };
        switch (column)
        {
            case 0:
                if (row == 1)   // the multi display: stacked key zones
                    for (int i = 0; i < 4; ++i)
                    {
                        g.setColour (c.withMultipliedAlpha (1.0f - 0.18f * (float) i));
                        g.fillRoundedRectangle (x + w * 0.08f * (float) i, y + h * (0.1f + 0.22f * (float) i), w * (0.6f - 0.05f * (float) i), h * 0.14f, 2.0f);
                    }
                break;
            case 1:   // piano: an octave of keys
            {
                const float kw = w / 7.0f;
                g.setColour (c);
                for (int i = 0; i < 7; ++i)
                    g.drawRoundedRectangle (x + kw * (float) i, y, kw, h, 1.5f, 1.2f);
                for (int i : { 0, 1, 3, 4, 5 })
                    g.fillRect (x + kw * ((float) i + 0.65f), y, kw * 0.7f, h * 0.6f);
                break;
            }
            case 2:   // electric piano: tines of falling length
                g.setColour (c);
                for (int i = 0; i < 9; ++i)
                    g.fillRoundedRectangle (x + w * (float) i / 9.0f, y + h * 0.08f * (float) i, w / 18.0f, h * (1.0f - 0.08f * (float) i), 1.0f);
                break;
            case 3: waveform (g, r, [] (float t) { return std::exp (-3.0f * t) * std::sin (t * 40.0f); }, c); break;
            case 4:   // organ: drawbars
                for (int i = 0; i < 9; ++i)
                {
                    const float len = 0.3f + 0.7f * (float) ((i * 5 + row * 3) % 9) / 8.0f;
                    g.setColour (c);
                    g.fillRect (x + w * (float) i / 9.0f + 2.0f, y, w / 9.0f - 4.0f, h * len);
                }
                break;
            case 5: waveform (g, r, [] (float t) { return std::sin (t * 18.85f) >= 0.0f ? 0.8f : -0.8f; }, c); break;
            case 6:
                waveform (g, r, [] (float t) { return 0.7f * std::sin (t * 9.42f); }, c);
                waveform (g, r, [] (float t) { return 0.45f * std::sin (t * 9.42f + 1.2f); }, c.withMultipliedAlpha (0.6f));
                break;
            case 7: waveform (g, r, [frac] (float t) { return 1.6f * frac (t * 3.0f) - 0.8f; }, c); break;
            case 8: waveform (g, r, [frac] (float t) { return 1.6f * std::abs (2.0f * frac (t * 3.0f) - 1.0f) - 0.8f; }, c); break;
            case 9:   // strings: the f-holes of a bowed instrument
                for (int side = 0; side < 2; ++side)
                {
                    juce::Path f;
                    const float fx = x + w * (side == 0 ? 0.25f : 0.75f), dir = side == 0 ? 1.0f : -1.0f;
                    f.startNewSubPath (fx - 8.0f * dir, y);
                    f.cubicTo (fx + 10.0f * dir, y + h * 0.3f, fx - 10.0f * dir, y + h * 0.7f, fx + 8.0f * dir, y + h);
                    g.setColour (c);
                    g.strokePath (f, juce::PathStrokeType (2.2f));
                    g.fillEllipse (fx - 8.0f * dir - 2.5f, y - 2.5f, 5.0f, 5.0f);
                    g.fillEllipse (fx + 8.0f * dir - 2.5f, y + h - 2.5f, 5.0f, 5.0f);
                }
                break;
            case 10:   // brass: a flared bell
            {
                juce::Path bell;
                bell.startNewSubPath (x, y + h * 0.42f);
                bell.lineTo (x + w * 0.55f, y + h * 0.42f);
                bell.quadraticTo (x + w * 0.85f, y + h * 0.4f, x + w, y);
                bell.lineTo (x + w, y + h);
                bell.quadraticTo (x + w * 0.85f, y + h * 0.6f, x + w * 0.55f, y + h * 0.58f);
                bell.lineTo (x, y + h * 0.58f);
                bell.closeSubPath();
                g.setColour (c);
                g.strokePath (bell, juce::PathStrokeType (1.8f));
                break;
            }
            case 12:
                for (int i = 0; i < 3; ++i)
                    waveform (g, r.withTrimmedTop ((float) i * 6.0f), [i] (float t) { return 0.5f * std::sin (t * 12.0f + (float) i); }, c.withMultipliedAlpha (1.0f - 0.25f * (float) i));
                break;
            case 13: case 14:   // guitar and bass: strings over a sound hole
                g.setColour (c);
                g.drawEllipse (x + w * 0.35f, y + h * 0.15f, h * 0.7f, h * 0.7f, 1.8f);
                for (int i = 0; i < (column == 13 ? 6 : 4); ++i)
                    g.fillRect (x, y + h * (0.2f + 0.6f * (float) i / (column == 13 ? 5.0f : 3.0f)), w, column == 13 ? 1.0f : 2.0f);
                break;
            case 15: case 16:   // drums and percussion: a drum head and two sticks
                g.setColour (c);
                g.drawEllipse (x + w * 0.2f, y + h * 0.45f, w * 0.6f, h * 0.45f, 2.0f);
                g.drawLine (x + w * 0.15f, y, x + w * 0.5f, y + h * 0.6f, 2.2f);
                g.drawLine (x + w * 0.85f, y, x + w * 0.5f, y + h * 0.6f, 2.2f);
                break;
            case 19: waveform (g, r, [frac] (float t) { return 0.4f * std::sin (t * 25.0f) + 0.8f * frac (t * 2.0f) - 0.4f; }, c); break;
            case 20:   // miscellany: a spark
            {
                juce::Path star;
                star.addStar (r.getCentre(), 5, h * 0.18f, h * 0.5f);
                g.setColour (c);
                g.strokePath (star, juce::PathStrokeType (1.8f));
                break;
            }
            default: waveform (g, r, [column] (float t) { return 0.75f * std::sin (t * 6.28f * (float) (1 + column % 4)); }, c); break;
        }
    }

    Image displayTiles()
    {
        auto img = rgb (4453, 520);
        Graphics g (img);
        g.fillAll (lcdDeep);
        for (int col = 0; col < 21; ++col)
            for (int row = 0; row < 5; ++row)
            {
                const Rect tile ((float) (col * 212), (float) (row * 103), 212.0f, 103.0f);
                Graphics::ScopedSaveState s (g);
                g.reduceClipRegion (tile.toNearestInt());
                // Sub-categories shift the backlight a little, from blue towards teal and violet.
                const float hueShift = (float) (row - 2) * 0.025f;
                const Colour top = lcdBlue.withRotatedHue (hueShift).brighter (0.1f);
                vGradient (g, tile, top, lcdDeep.withRotatedHue (hueShift));
                g.setGradientFill (juce::ColourGradient (Colour (0x10ffffff), tile.getX(), tile.getY(), Colour (0x00ffffff), tile.getX() + 120.0f, tile.getY() + 60.0f, false));
                g.fillRect (tile);
                // LCD dot matrix.
                for (int y = 0; y < 103; y += 3)
                {
                    g.setColour (Colour (0x0a000000));
                    g.fillRect (tile.getX(), tile.getY() + (float) y, 212.0f, 1.0f);
                }
                g.setColour (Colour (0x2a71adff));
                g.drawRect (tile.reduced (1.0f), 1.0f);
                pictogram (g, col, row, Rect (tile.getX() + 136.0f, tile.getY() + 58.0f, 66.0f, 36.0f),
                           Colour (0x4871adff).withRotatedHue (hueShift));
            }
        return img;
    }

    // ---- Panel backgrounds.

    void engravedBox (Graphics& g, Rect r, float corner)
    {
        g.setColour (Colour (0x70000000));
        g.drawRoundedRectangle (r, corner, 1.2f);
        g.setColour (Colour (0x22ffffff));
        g.drawRoundedRectangle (r.translated (0.8f, 1.0f), corner, 0.8f);
    }

    // The organ panel, 976 x 221: brushed anthracite; an engraved box behind the switch row and the
    // nine slots the drawbars come out of along the bottom. The strip at x 956..965 is featureless,
    // since wider pages stretch it.
    Image organPanel()
    {
        auto img = rgb (976, 221);
        brush (img, Rect (0.0f, 0.0f, 976.0f, 221.0f), metalMid, 0.03f, 0.014f, 7201, 96);
        Graphics g (img);
        g.setGradientFill (juce::ColourGradient (Colour (0x18ffffff), 0.0f, 0.0f, Colour (0x30000000), 0.0f, 221.0f, false));
        g.fillAll();
        engravedBox (g, Rect (238.0f, 106.0f, 620.0f, 58.0f), 6.0f);
        // The key bed the drawbars leave: a black felt slot per drawbar.
        vGradient (g, Rect (0.0f, 196.0f, 976.0f, 25.0f), Colour (0xff141516), Colour (0xff0a0a0b));
        g.setColour (Colour (0x40ffffff));
        g.fillRect (0, 196, 976, 1);
        for (int i = 0; i < 9; ++i)
        {
            const float x = 258.0f + 66.0f * (float) i;
            g.setColour (Colour (0xff000000));
            g.fillRoundedRectangle (x, 199.0f, 39.0f, 22.0f, 2.0f);
            g.setColour (Colour (0xff3a1010));
            g.fillRect (x + 2.0f, 219.0f, 35.0f, 2.0f);
        }
        return img;
    }

    // The effect-send panel, 1006 x 604. The page draws its band (0, 0, 960, 142) stretched to 198
    // rows, the 10-pixel column at x 960 stretched to the page's width and the strip (0, 142, 100,
    // 24) stretched under it; the rest of the picture is plain panel.
    Image fxSendPanel()
    {
        auto img = rgb (1006, 604);
        brush (img, Rect (0.0f, 0.0f, 1006.0f, 604.0f), metalMid, 0.03f, 0.014f, 7202, 96);
        Graphics g (img);
        g.setGradientFill (juce::ColourGradient (Colour (0x14ffffff), 0.0f, 0.0f, Colour (0x28000000), 0.0f, 142.0f, false));
        g.fillRect (0, 0, 1006, 142);
        // Group boxes (in the stretched picture: level and pan, the three effect slots with their sends).
        engravedBox (g, Rect (312.0f, 5.0f, 148.0f, 130.0f), 6.0f);
        engravedBox (g, Rect (470.0f, 5.0f, 160.0f, 130.0f), 6.0f);
        engravedBox (g, Rect (640.0f, 5.0f, 160.0f, 130.0f), 6.0f);
        // The separator strip.
        vGradient (g, Rect (0.0f, 142.0f, 1006.0f, 24.0f), Colour (0xff3a3d42), Colour (0xff111214));
        g.setColour (Colour (0x60ffffff));
        g.fillRect (0, 142, 1006, 1);
        g.setColour (Colour (0xff000000));
        g.fillRect (0, 165, 1006, 1);
        return img;
    }

    // ---- The keyboard strip.

    Image keysBar()
    {
        auto img = rgb (1216, 24);
        brush (img, Rect (0.0f, 0.0f, 1216.0f, 24.0f), Colour (0xff303236), 0.03f, 0.014f, 7203, 96);
        Graphics g (img);
        vGradient (g, Rect (0.0f, 0.0f, 1216.0f, 24.0f), Colour (0x20ffffff), Colour (0x40000000));
        g.setColour (Colour (0x60ffffff));
        g.fillRect (0, 0, 1216, 1);
        g.setColour (Colour (0xff000000));
        g.fillRect (0, 23, 1216, 1);
        // The grip: ridges at both ends of the bar.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 8; ++i)
            {
                const float x = (side == 0 ? 12.0f : 1216.0f - 40.0f) + 3.5f * (float) i;
                g.setColour (Colour (0x90000000));
                g.fillRect (x, 6.0f, 1.0f, 12.0f);
                g.setColour (Colour (0x30ffffff));
                g.fillRect (x + 1.0f, 6.0f, 1.0f, 12.0f);
            }
        return img;
    }

    Image wheelWell()
    {
        auto img = rgb (81, 206);
        Graphics g (img);
        const Rect r (2.0f, 2.0f, 77.0f, 202.0f);
        bezel (g, r, 8.0f, 4.0f, Colour (0xff000000), Colour (0xff141518));
        g.setGradientFill (juce::ColourGradient (Colour (0xa0000000), 0.0f, 6.0f, Colour (0x00000000), 0.0f, 30.0f, false));
        g.fillRoundedRectangle (r.reduced (4.0f), 6.0f);
        return img;
    }

    // The wheel filmstrip: 35 frames of 65 x 260 at a 68-pixel pitch from x 1. A rubber cylinder
    // with ribs that roll with the frame and a white index mark that climbs from the bottom (frame 0)
    // to the top (frame 34).
    Image wheelStrip()
    {
        auto img = argb (2378, 260);
        juce::Image::BitmapData data (img, juce::Image::BitmapData::readWrite);
        for (int f = 0; f < 35; ++f)
        {
            const int x0 = 1 + 68 * f;
            const float turn = (float) f / 34.0f;            // 0..1 of the wheel's travel
            const float markAngle = (0.5f - turn) * 1.9f;    // radians from the front, + is down
            for (int y = 0; y < 260; ++y)
            {
                // The visible face: y maps to an angle of the cylinder from -90 to +90 degrees.
                const float a = std::asin (juce::jlimit (-1.0f, 1.0f, ((float) y + 0.5f - 130.0f) / 130.0f));
                const float light = 0.25f + 0.75f * std::cos (a - 0.25f);
                const float ribPhase = (a + turn * 1.9f) * 22.0f / pi;
                const float rib = 0.5f + 0.5f * std::cos (ribPhase * 2.0f * pi);
                const bool onMark = std::abs (a - markAngle) < 0.05f;
                for (int x = 0; x < 65; ++x)
                {
                    const float edge = (x < 3 || x > 61) ? 0.45f : 1.0f;
                    float v = (0.10f + 0.13f * rib) * light * edge;
                    auto c = Colour::fromFloatRGBA (v, v, v * 1.05f, 1.0f);
                    if (onMark && x > 4 && x < 60)
                        c = Colour::fromFloatRGBA (0.85f * light + 0.1f, 0.88f * light + 0.1f, 0.92f * light + 0.1f, 1.0f);
                    data.setPixelColour (x0 + x, y, c);
                }
            }
        }
        return img;
    }

    // The octave map, 269 x 18: the whole note range as a miniature keyboard, 3.573 pixels per white key.
    Image octaveMap()
    {
        auto img = rgb (269, 18);
        Graphics g (img);
        g.fillAll (Colour (0xff000000));
        const float kw = 3.573f;
        for (int i = 0; i * kw < 269.0f; ++i)
        {
            g.setColour (Colour (0xffe8e4da));
            g.fillRect ((float) i * kw + 0.3f, 0.0f, kw - 0.6f, 17.0f);
            if (i % 7 == 0)
            {
                g.setColour (ledBlue);
                g.fillRect ((float) i * kw + 0.6f, 14.5f, kw - 1.2f, 1.5f);
            }
        }
        for (int i = 0; i * kw < 269.0f; ++i)
        {
            const int inOctave = i % 7;
            if (inOctave == 2 || inOctave == 6)
                continue;
            g.setColour (Colour (0xff111113));
            g.fillRect (((float) i + 0.68f) * kw, 0.0f, kw * 0.64f, 10.5f);
        }
        return img;
    }

    // The key-zone rows' keyboard, 341 x 14: 35 pixels an octave, white keys 5 wide, black keys at
    // 4, 9, 19, 24 and 29 within the octave.
    Image zoneKeyboard()
    {
        auto img = rgb (341, 14);
        Graphics g (img);
        g.fillAll (Colour (0xff000000));
        for (int x = 0; x < 341; x += 5)
        {
            vGradient (g, Rect ((float) x, 0.0f, 4.0f, 14.0f), Colour (0xfff2efe6), Colour (0xffcfcbc0));
        }
        for (int o = 0; o * 35 < 341; ++o)
            for (int off : { 4, 9, 19, 24, 29 })
            {
                const int x = o * 35 + off;
                if (x + 3 > 341)
                    continue;
                g.setColour (Colour (0xff141416));
                g.fillRect (x, 0, 3, 9);
            }
        return img;
    }

    // ---- The channel display's background, 230 x 80: a dark window with the nine fader slots and
    // their LED windows, and the two wheel slots at the left. Opaque.
    Image channelDisplay()
    {
        auto img = rgb (230, 80);
        Graphics g (img);
        bezel (g, Rect (0.0f, 0.0f, 230.0f, 80.0f), 5.0f, 2.0f, Colour (0xff151b22), Colour (0xff07090c));
        for (int i = 0; i < 9; ++i)
        {
            const float bx = 47.0f + 14.0f * (float) i;
            g.setColour (Colour (0xff000000));
            g.fillRoundedRectangle (bx + 2.0f, 17.0f, 2.0f, 50.0f, 1.0f);
            g.setColour (Colour (0x18ffffff));
            g.fillRect (bx + 4.0f, 17.0f, 0.6f, 50.0f);
            g.setColour (Colour (0xff020203));
            g.fillRect (bx + 6.5f, 17.5f, 4.0f, 43.0f);
        }
        for (float wx : { 15.0f, 30.0f })
        {
            g.setColour (Colour (0xff000000));
            g.fillRoundedRectangle (wx - 1.0f, 28.0f, 8.0f, 42.0f, 2.0f);
            g.setColour (Colour (0x20ffffff));
            g.drawRoundedRectangle (wx - 1.0f, 28.0f, 8.0f, 42.0f, 2.0f, 0.6f);
        }
        text (g, "PB", Rect (11.0f, 70.0f, 16.0f, 8.0f), 7.0f, Colour (0xff7d8794));
        text (g, "MW", Rect (26.0f, 70.0f, 16.0f, 8.0f), 7.0f, Colour (0xff7d8794));
        return img;
    }

    // ---- The about picture, 500 x 375: the instrument's top view under a spot, with the product
    // name in chrome above it.
    Image aboutArt()
    {
        auto img = rgb (500, 375);
        Graphics g (img);
        juce::ColourGradient bg (Colour (0xff2a3340), 250.0f, 120.0f, Colour (0xff050608), 250.0f, 420.0f, true);
        g.setGradientFill (bg);
        g.fillAll();

        const auto logo = art::logo();
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        g.drawImage (logo, Rect (40.0f, 40.0f, 420.0f, 46.0f), juce::RectanglePlacement::centred);

        // The instrument: a brushed top plate, a row of knobs and LEDs, and the keys.
        const Rect body (30.0f, 170.0f, 440.0f, 150.0f);
        g.setColour (Colour (0xa0000000));
        g.fillRoundedRectangle (body.translated (4.0f, 10.0f).expanded (4.0f), 10.0f);
        vGradientRounded (g, body, 8.0f, Colour (0xff4a4e55), Colour (0xff17181b));
        vGradientRounded (g, body.reduced (6.0f).withHeight (44.0f), 4.0f, Colour (0xff3a3d42), Colour (0xff23252a));
        for (int i = 0; i < 9; ++i)
        {
            const float kx = 60.0f + 22.0f * (float) i;
            g.setColour (Colour (0xff0c0c0d));
            g.fillEllipse (kx - 7.0f, 184.0f, 14.0f, 14.0f);
            g.setColour (Colour (0xffb6bbc2));
            g.fillEllipse (kx - 4.5f, 186.5f, 9.0f, 9.0f);
        }
        for (int i = 0; i < 6; ++i)
            led (g, Rect (280.0f + 20.0f * (float) i, 183.0f, 14.0f, 14.0f), ledBlueGlow, i % 3 != 1);
        const Rect keys (42.0f, 226.0f, 416.0f, 84.0f);
        g.setColour (Colour (0xff000000));
        g.fillRect (keys);
        const int whites = 29;
        const float kw = keys.getWidth() / (float) whites;
        for (int i = 0; i < whites; ++i)
            vGradient (g, Rect (keys.getX() + kw * (float) i + 0.5f, keys.getY(), kw - 1.0f, keys.getHeight()), Colour (0xfff3efe5), Colour (0xffcdc8bb));
        for (int i = 0; i < whites - 1; ++i)
        {
            const int inOctave = i % 7;
            if (inOctave == 2 || inOctave == 6)
                continue;
            vGradient (g, Rect (keys.getX() + kw * ((float) i + 0.66f), keys.getY(), kw * 0.68f, keys.getHeight() * 0.6f), Colour (0xff34373c), Colour (0xff08090a));
        }
        g.setGradientFill (juce::ColourGradient (Colour (0x60000000), 0.0f, keys.getY(), Colour (0x00000000), 0.0f, keys.getY() + 14.0f, false));
        g.fillRect (keys.withHeight (14.0f));

        // The spot's glow on the plate.
        juce::ColourGradient spot (Colour (0x26ffffff), 250.0f, 170.0f, Colour (0x00ffffff), 250.0f + 260.0f, 170.0f, true);
        g.setGradientFill (spot);
        g.fillRect (0, 150, 500, 200);
        return img;
    }
}

std::vector<Named> pageArtwork()
{
    return {
        { "lcd_tiles.png", displayTiles },
        { "organ_panel.png", organPanel },
        { "fxsend_panel.png", fxSendPanel },
        { "keys_bar.png", keysBar },
        { "wheel_well.png", wheelWell },
        { "wheel_strip.png", wheelStrip },
        { "octave_map.png", octaveMap },
        { "zone_keyboard.png", zoneKeyboard },
        { "chdisp_background.png", channelDisplay },
        { "about_art.png", aboutArt },
    };
}
}
