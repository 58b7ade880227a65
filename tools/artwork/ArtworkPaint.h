#pragma once

// Shared drawing helpers of the artwork generator. Every image is drawn from fixed seeds and fixed
// geometry, so a run writes the same bytes each time.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <vector>

namespace art
{
    using juce::Colour;
    using juce::Graphics;
    using juce::Image;
    using Rect = juce::Rectangle<float>;

    // The panel's palette: anthracite metal, blue status light, warm amber read-outs.
    inline const Colour metalDark (0xff1c1d1f), metalMid (0xff2a2c2f), metalLight (0xff5a5d62);
    inline const Colour ledBlue (0xff0063e8), ledBlueLight (0xff71adff), ledBlueGlow (0xff2f8cff);
    inline const Colour lcdDeep (0xff050a12), lcdBlue (0xff0d2136);

    struct Named
    {
        const char* fileName;
        std::function<Image()> draw;
    };

    inline Image argb (int w, int h) { return Image (Image::ARGB, w, h, true); }
    inline Image rgb (int w, int h) { return Image (Image::RGB, w, h, true); }

    // A row-wise random walk: long, fine streaks as left by a brushing wheel. `levels` quantises the
    // streaks so that large plates stay small as PNG.
    inline void brush (Image& img, Rect area, Colour base, float streak, float grain, int seed, int levels = 0)
    {
        juce::Random r (seed);
        juce::Image::BitmapData data (img, juce::Image::BitmapData::readWrite);
        const int x0 = (int) area.getX(), y0 = (int) area.getY();
        const int x1 = (int) area.getRight(), y1 = (int) area.getBottom();
        for (int y = y0; y < y1; ++y)
        {
            const float rowOffset = (r.nextFloat() - 0.5f) * streak;
            float walk = 0.0f;
            for (int x = x0; x < x1; ++x)
            {
                walk = walk * 0.985f + (r.nextFloat() - 0.5f) * grain;
                float d = rowOffset + walk + (r.nextFloat() - 0.5f) * grain * 0.6f;
                if (levels > 0)
                    d = std::round (d * (float) levels) / (float) levels;
                const auto adj = [d] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v + d * 255.0f)); };
                data.setPixelColour (x, y, Colour (adj (base.getRed()), adj (base.getGreen()), adj (base.getBlue())));
            }
        }
    }

    // A vertical gradient over a rectangle.
    inline void vGradient (Graphics& g, Rect r, Colour top, Colour bottom)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
        g.fillRect (r);
    }

    inline void vGradientRounded (Graphics& g, Rect r, float corner, Colour top, Colour bottom)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
    }

    // A recessed display window: dark glass in a bevel that catches light at its lower edge.
    inline void recess (Graphics& g, Rect r, float corner, Colour glassTop, Colour glassBottom)
    {
        g.setColour (Colour (0xff000000));
        g.fillRoundedRectangle (r, corner);
        vGradientRounded (g, r.reduced (1.0f), juce::jmax (0.0f, corner - 1.0f), glassTop, glassBottom);
        g.setColour (Colour (0x30ffffff));
        g.drawLine (r.getX() + corner, r.getBottom() - 0.5f, r.getRight() - corner, r.getBottom() - 0.5f, 1.0f);
        g.setColour (Colour (0x60000000));
        g.drawLine (r.getX() + corner, r.getY() + 1.5f, r.getRight() - corner, r.getY() + 1.5f, 1.0f);
    }

    // A metal bezel around a dark window, on black.
    inline void bezel (Graphics& g, Rect r, float corner, float rim, Colour windowTop, Colour windowBottom)
    {
        g.fillAll (Colour (0xff000000));
        vGradientRounded (g, r, corner, Colour (0xff55595f), Colour (0xff1c1d20));
        vGradientRounded (g, r.reduced (rim), juce::jmax (0.0f, corner - rim * 0.5f), windowTop, windowBottom);
    }

    // A raised metal cap: light from the top left, a bright rim above and a dark rim below.
    inline void metalCap (Graphics& g, Rect r, float corner, Colour light, Colour dark)
    {
        g.setColour (Colour (0xff050505));
        g.fillRoundedRectangle (r, corner);
        vGradientRounded (g, r.reduced (1.0f), juce::jmax (0.0f, corner - 1.0f), light, dark);
        g.setColour (Colour (0x60ffffff));
        g.drawLine (r.getX() + corner, r.getY() + 1.5f, r.getRight() - corner, r.getY() + 1.5f, 1.0f);
    }

    // A lens with a glow: a lit LED or an unlit one.
    inline void led (Graphics& g, Rect r, Colour hue, bool lit)
    {
        const auto c = r.getCentre();
        if (lit)
        {
            juce::ColourGradient glow (hue.withAlpha (0.55f), c.x, c.y, hue.withAlpha (0.0f), c.x + r.getWidth() * 0.5f, c.y, true);
            g.setGradientFill (glow);
            g.fillEllipse (r);
        }
        const auto lens = r.withSizeKeepingCentre (juce::jmin (r.getWidth(), r.getHeight()) * 0.62f,
                                                   juce::jmin (r.getWidth(), r.getHeight()) * 0.62f);
        g.setColour (Colour (0xff000000));
        g.fillEllipse (lens.expanded (1.0f));
        const auto core = lit ? hue.brighter (0.6f) : hue.darker (0.85f);
        const auto rim = lit ? hue : hue.darker (2.5f);
        juce::ColourGradient body (core, c.x - lens.getWidth() * 0.15f, c.y - lens.getHeight() * 0.2f, rim, c.x, lens.getBottom(), true);
        g.setGradientFill (body);
        g.fillEllipse (lens);
        g.setColour (Colour (lit ? 0xc0ffffff : 0x40ffffff));
        g.fillEllipse (lens.getX() + lens.getWidth() * 0.25f, lens.getY() + lens.getHeight() * 0.15f,
                       lens.getWidth() * 0.3f, lens.getHeight() * 0.25f);
    }

    inline void text (Graphics& g, const juce::String& s, Rect r, float height, Colour c,
                      juce::Justification j = juce::Justification::centred, int style = juce::Font::plain)
    {
        g.setFont (juce::Font ("Arial", height, style));
        g.setColour (c);
        g.drawText (s, r, j, false);
    }

    // Widgets and pages.
    std::vector<Named> widgetArtwork();
    std::vector<Named> pageArtwork();
    Image logo();
}
