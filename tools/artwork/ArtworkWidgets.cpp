// The widgets' artwork: knobs, faders, boxes, LEDs, switches, plates, keys and drawbars.

#include "ArtworkPaint.h"

namespace art
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // One knob frame, 46 x 46: a ribbed black skirt turning with the value under a machined silver
    // cap, a white pointer, a fixed ring of scale dots. The lit variant adds a blue arc from the top
    // centre to the pointer, as a bipolar LED ring.
    void knobFrame (Graphics& g, float ox, int frame, bool lit)
    {
        const float cx = ox + 23.0f, cy = 23.0f;
        // The control picks frame 300 * d / range / 5.3 (capped at 54), so frame f shows the fraction
        // f * 5.3 / 300 of the range: the middle of the range is frame 28 and points straight up.
        const float fraction = juce::jmin (1.0f, (float) frame * 5.3f / 300.0f);
        const float angle = (-135.0f + 270.0f * fraction) * pi / 180.0f;

        // Scale dots on the ring.
        for (int i = 0; i <= 10; ++i)
        {
            const float a = (-135.0f + 27.0f * (float) i) * pi / 180.0f;
            g.setColour (Colour (i == 0 || i == 10 || i == 5 ? 0xc0d8dde3 : 0x70b8bec6));
            const float r = 21.2f;
            g.fillEllipse (cx + std::sin (a) * r - 0.9f, cy - std::cos (a) * r - 0.9f, 1.8f, 1.8f);
        }

        if (lit && std::abs (angle) > 0.03f)
        {
            juce::Path arc;
            const float from = 0.0f;
            arc.addCentredArc (cx, cy, 21.2f, 21.2f, 0.0f, juce::jmin (from, angle), juce::jmax (from, angle), true);
            g.setColour (ledBlueGlow.withAlpha (0.35f));
            g.strokePath (arc, juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (ledBlueLight);
            g.strokePath (arc, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // Skirt.
        const Rect skirt (cx - 18.5f, cy - 18.5f, 37.0f, 37.0f);
        g.setColour (Colour (0xff030303));
        g.fillEllipse (skirt.expanded (0.8f));
        juce::ColourGradient body (Colour (0xff3b3e43), cx - 8.0f, cy - 14.0f, Colour (0xff0b0c0d), cx + 8.0f, cy + 18.0f, false);
        g.setGradientFill (body);
        g.fillEllipse (skirt);
        // Ribs, turning with the knob.
        for (int i = 0; i < 36; ++i)
        {
            const float a = angle + (float) i * 2.0f * pi / 36.0f;
            const float s = std::sin (a), c = std::cos (a);
            const float light = 0.5f + 0.5f * (-s * 0.6f + c * 0.8f);   // ribs facing the top left catch the light
            g.setColour (Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.05f + 0.18f * light));
            g.drawLine (cx + s * 14.8f, cy - c * 14.8f, cx + s * 18.0f, cy - c * 18.0f, 0.9f);
        }
        g.setColour (Colour (0x50ffffff));
        g.drawEllipse (skirt.reduced (0.5f), 0.7f);

        // Cap: brushed silver, concentric machining rings, a soft highlight.
        const Rect cap (cx - 13.5f, cy - 13.5f, 27.0f, 27.0f);
        g.setColour (Colour (0xa0000000));
        g.fillEllipse (cap.translated (0.6f, 1.2f).expanded (0.8f));
        juce::ColourGradient metal (Colour (0xffe6e9ed), cx - 9.0f, cy - 11.0f, Colour (0xff6d7178), cx + 9.0f, cy + 12.0f, false);
        metal.addColour (0.55, Colour (0xffa7acb3));
        g.setGradientFill (metal);
        g.fillEllipse (cap);
        for (float r = 3.0f; r < 13.0f; r += 1.6f)
        {
            g.setColour (Colour (((int) (r * 10.0f)) % 2 == 0 ? 0x0effffff : 0x10000000));
            g.drawEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f, 0.7f);
        }
        juce::ColourGradient sheen (Colour (0x70ffffff), cx - 5.0f, cy - 9.0f, Colour (0x00ffffff), cx - 5.0f, cy + 1.0f, true);
        g.setGradientFill (sheen);
        g.fillEllipse (cap.reduced (2.0f));
        g.setColour (Colour (0x90000000));
        g.drawEllipse (cap, 0.8f);

        // Pointer: an engraved line on the cap that continues as a white mark on the skirt.
        const float s = std::sin (angle), c = std::cos (angle);
        g.setColour (Colour (0xff2a2c30));
        g.drawLine (cx + s * 5.0f, cy - c * 5.0f, cx + s * 12.5f, cy - c * 12.5f, 2.0f);
        g.setColour (lit ? Colour (0xffb9dcff) : Colour (0xfff4f4f4));
        g.drawLine (cx + s * 13.5f, cy - c * 13.5f, cx + s * 18.2f, cy - c * 18.2f, 2.2f);
    }

    Image knobStrip (bool lit)
    {
        auto img = argb (2584, 46);
        Graphics g (img);
        for (int f = 0; f < 55; ++f)
        {
            Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (47 * f, 0, 46, 46);
            knobFrame (g, (float) (47 * f), f, lit);
        }
        return img;
    }

    // The knob's cast shadow; the control draws it 10 right and 14 down of the knob, so the blob sits
    // up and left in its square and falls as a short soft shadow to the lower right.
    Image knobBase()
    {
        auto img = argb (48, 48);
        Graphics g (img);
        juce::ColourGradient shadow (Colour (0x78000000), 15.0f, 12.0f, Colour (0x00000000), 15.0f + 22.0f, 12.0f, true);
        shadow.addColour (0.6, Colour (0x40000000));
        g.setGradientFill (shadow);
        g.fillEllipse (-7.0f, -10.0f, 44.0f, 44.0f);
        return img;
    }

    // The fader cap, 36 x 13: grooved aluminium with a black index line.
    Image sliderThumb()
    {
        auto img = argb (36, 13);
        Graphics g (img);
        metalCap (g, Rect (0.0f, 0.0f, 36.0f, 13.0f), 2.0f, Colour (0xffd7dadf), Colour (0xff6e7279));
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (Colour (0x30000000));
            g.fillRect (3.0f, 2.5f + 1.6f * (float) i, 30.0f, 0.8f);
            g.fillRect (3.0f, 8.5f + 1.6f * (float) i, 30.0f, 0.8f);
        }
        g.setColour (Colour (0xff101010));
        g.fillRect (2.0f, 6.0f, 32.0f, 1.4f);
        g.setColour (Colour (0x80ffffff));
        g.fillRect (2.0f, 7.4f, 32.0f, 0.6f);
        return img;
    }

    // Selector box, 200 x 22: a dark LCD window. Its frame is complete in the first 18 rows, which
    // is all the selector controls draw; the program box draws all 22.
    Image selectorBox()
    {
        auto img = argb (200, 22);
        Graphics g (img);
        recess (g, Rect (0.0f, 0.0f, 200.0f, 18.0f), 3.0f, Colour (0xff111c27), Colour (0xff060a0f));
        recess (g, Rect (0.0f, 0.0f, 200.0f, 22.0f).withTrimmedTop (17.0f), 2.0f, Colour (0xff0b121a), Colour (0xff05080b));
        return img;
    }

    Image selectorButton()
    {
        auto img = argb (14, 22);
        Graphics g (img);
        metalCap (g, Rect (0.0f, 0.0f, 14.0f, 18.0f), 2.5f, Colour (0xff4a4e55), Colour (0xff1b1d20));
        metalCap (g, Rect (0.0f, 18.0f, 14.0f, 4.0f), 1.0f, Colour (0xff2a2c30), Colour (0xff141517));
        juce::Path arrow;
        arrow.addTriangle (3.5f, 7.0f, 10.5f, 7.0f, 7.0f, 11.5f);
        g.setColour (ledBlueLight);
        g.fillPath (arrow);
        return img;
    }

    // Glass over the selector window: a highlight on the upper half and a faint rim. Mostly clear.
    Image selectorOverlay()
    {
        auto img = argb (113, 17);
        Graphics g (img);
        g.setGradientFill (juce::ColourGradient (Colour (0x2cffffff), 0.0f, 1.0f, Colour (0x04ffffff), 0.0f, 8.0f, false));
        g.fillRoundedRectangle (1.0f, 1.0f, 111.0f, 7.0f, 2.0f);
        g.setColour (Colour (0x28a0c8ff));
        g.drawRoundedRectangle (0.5f, 0.5f, 112.0f, 16.0f, 3.0f, 1.0f);
        return img;
    }

    // The program box of the key-zone rows, 181 x 22: a blue-lit LCD with a bright rim.
    Image programBox()
    {
        auto img = argb (181, 22);
        Graphics g (img);
        recess (g, Rect (0.0f, 0.0f, 181.0f, 22.0f), 3.0f, Colour (0xff12355c), Colour (0xff071526));
        g.setGradientFill (juce::ColourGradient (Colour (0x22ffffff), 0.0f, 1.0f, Colour (0x00ffffff), 0.0f, 10.0f, false));
        g.fillRoundedRectangle (1.5f, 1.5f, 178.0f, 9.0f, 2.0f);
        g.setColour (Colour (0x5071adff));
        g.drawRoundedRectangle (0.5f, 0.5f, 180.0f, 21.0f, 3.0f, 1.0f);
        return img;
    }

    Image ledImage (bool lit)
    {
        auto img = argb (19, 12);
        Graphics g (img);
        // A bezel around the lens.
        g.setColour (Colour (0xff0b0b0c));
        g.fillRoundedRectangle (2.5f, 0.5f, 14.0f, 11.0f, 4.0f);
        g.setColour (Colour (0x40ffffff));
        g.drawRoundedRectangle (2.5f, 0.5f, 14.0f, 11.0f, 4.0f, 0.8f);
        led (g, Rect (0.0f, -3.5f, 19.0f, 19.0f), ledBlueGlow, lit);
        return img;
    }

    // A small read-out window (number box, velocity box).
    Image smallWindow (int w, int h)
    {
        auto img = argb (w, h);
        Graphics g (img);
        recess (g, Rect (0.0f, 0.0f, (float) w, (float) h), 2.5f, Colour (0xff142233), Colour (0xff070c12));
        return img;
    }

    // Two-state switch, 34 x 11: a silver pill key; pressed it sits lower and darker.
    Image switchImage (bool down)
    {
        auto img = argb (34, 11);
        Graphics g (img);
        g.setColour (Colour (0xff050505));
        g.fillRoundedRectangle (0.0f, 0.0f, 34.0f, 11.0f, 3.5f);
        const Rect face (1.0f, down ? 1.5f : 1.0f, 32.0f, down ? 8.5f : 9.0f);
        vGradientRounded (g, face, 3.0f, down ? Colour (0xffb4b8be) : Colour (0xfffbfbfc), down ? Colour (0xff8c9198) : Colour (0xffcdd0d4));
        g.setColour (Colour (down ? 0x30ffffff : 0x90ffffff));
        g.drawLine (4.0f, face.getY() + 0.8f, 30.0f, face.getY() + 0.8f, 0.8f);
        return img;
    }

    // Check box, 20 x 11: a small toggle key with an LED bar; ticked lights it.
    Image checkImage (int state)   // 0 not ticked, 1 ticked, 2 pressed
    {
        auto img = argb (20, 11);
        Graphics g (img);
        metalCap (g, Rect (0.0f, 0.0f, 20.0f, 11.0f), 2.5f,
                  state == 2 ? Colour (0xff3a3d42) : Colour (0xff55595f), state == 2 ? Colour (0xff141517) : Colour (0xff222427));
        const Rect bar (4.0f, 4.0f, 12.0f, 3.0f);
        if (state == 1)
        {
            g.setColour (ledBlueGlow.withAlpha (0.45f));
            g.fillRoundedRectangle (bar.expanded (2.0f, 1.5f), 2.0f);
            g.setColour (ledBlueLight);
        }
        else
            g.setColour (Colour (state == 2 ? 0xff1c3350 : 0xff10161d));
        g.fillRoundedRectangle (bar, 1.0f);
        return img;
    }

    // Rate slider, 200 x 18: arrow keys at both ends, a lit blue travel between them (the slider
    // blacks out the part above its value).
    Image rateSlider (bool arrowsDown)
    {
        auto img = argb (200, 18);
        Graphics g (img);
        g.setColour (Colour (0xff000000));
        g.fillRoundedRectangle (0.0f, 0.0f, 200.0f, 18.0f, 3.0f);
        juce::ColourGradient travel (Colour (0xff0a3f8c), 18.0f, 0.0f, Colour (0xff2f8cff), 182.0f, 0.0f, false);
        g.setGradientFill (travel);
        g.fillRect (18.0f, 1.0f, 164.0f, 16.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0x40ffffff), 0.0f, 1.0f, Colour (0x00ffffff), 0.0f, 9.0f, false));
        g.fillRect (18.0f, 1.0f, 164.0f, 8.0f);
        for (int side = 0; side < 2; ++side)
        {
            const float x = side == 0 ? 0.0f : 182.0f;
            metalCap (g, Rect (x, 0.0f, 18.0f, 18.0f), 3.0f,
                      arrowsDown ? Colour (0xff2b3a4f) : Colour (0xff4a4e55), arrowsDown ? Colour (0xff101722) : Colour (0xff1b1d20));
            juce::Path a;
            if (side == 0)
                a.addTriangle (x + 11.5f, 5.0f, x + 11.5f, 13.0f, x + 6.0f, 9.0f);
            else
                a.addTriangle (x + 6.5f, 5.0f, x + 6.5f, 13.0f, x + 12.0f, 9.0f);
            g.setColour (arrowsDown ? ledBlueLight : Colour (0xffc8ccd2));
            g.fillPath (a);
        }
        return img;
    }

    // Name plates: smoked glass in a thin chrome bezel, opaque.
    Image namePlate (int w, int h)
    {
        auto img = rgb (w, h);
        Graphics g (img);
        g.fillAll (Colour (0xff0b0c0e));
        const Rect r (0.0f, 0.0f, (float) w, (float) h);
        vGradient (g, r, Colour (0xff7c8088), Colour (0xff2c2e33));
        vGradient (g, r.reduced (1.0f), Colour (0xff1e2a36), Colour (0xff0b1017));
        g.setGradientFill (juce::ColourGradient (Colour (0x1cffffff), 0.0f, 1.0f, Colour (0x00ffffff), 0.0f, (float) h * 0.45f, false));
        g.fillRect (r.reduced (1.0f).withHeight ((float) h * 0.45f));
        g.setColour (Colour (0x30000000));
        g.drawHorizontalLine (h - 2, 1.0f, (float) w - 1.0f);
        return img;
    }

    // Piano keys. White 25 x 152: ivory, shaded at the sides, a lip at the front; down it is darker
    // and its top lies in the shadow of the key bed. Black 16 x 100: glossy ebony with a sloped front.
    Image whiteKey (bool down)
    {
        auto img = rgb (25, 152);
        Graphics g (img);
        g.fillAll (Colour (0xff17181a));
        const Colour top = down ? Colour (0xffc9c6bd) : Colour (0xfff4f1e8);
        const Colour bottom = down ? Colour (0xffb4b1a8) : Colour (0xffe4e0d5);
        vGradient (g, Rect (1.0f, 0.0f, 23.0f, 152.0f), top, bottom);
        g.setGradientFill (juce::ColourGradient (Colour (down ? 0x70000000 : 0x50000000), 0.0f, 0.0f, Colour (0x00000000), 0.0f, down ? 22.0f : 12.0f, false));
        g.fillRect (1, 0, 23, down ? 22 : 12);
        g.setColour (Colour (0x18000000));
        g.fillRect (1, 0, 2, 152);
        g.fillRect (22, 0, 2, 152);
        // The front lip.
        vGradient (g, Rect (1.0f, down ? 144.0f : 141.0f, 23.0f, down ? 8.0f : 11.0f), bottom.darker (0.08f), bottom.darker (0.45f));
        g.setColour (Colour (0x50ffffff));
        g.fillRect (1, down ? 144 : 141, 23, 1);
        return img;
    }

    Image blackKey (bool down)
    {
        auto img = rgb (16, 100);
        Graphics g (img);
        g.fillAll (Colour (0xff000000));
        const Colour face = down ? Colour (0xff26282c) : Colour (0xff3a3d42);
        vGradient (g, Rect (1.0f, 0.0f, 14.0f, 100.0f), Colour (0xff0d0e10), Colour (0xff050506));
        vGradient (g, Rect (2.5f, 0.0f, 11.0f, down ? 94.0f : 88.0f), face.darker (0.6f), face);
        g.setGradientFill (juce::ColourGradient (Colour (down ? 0x18ffffff : 0x30ffffff), 3.0f, 0.0f, Colour (0x00ffffff), 9.0f, 0.0f, false));
        g.fillRect (2.5f, 0.0f, 5.0f, down ? 94.0f : 88.0f);
        g.setColour (Colour (down ? 0x30ffffff : 0x55ffffff));
        g.fillRect (2.5f, down ? 93.0f : 87.0f, 11.0f, 1.0f);
        return img;
    }

    // Title caps of the titled group box: the rounded ends of its grey title bar, 12 x 26.
    Image titleCap (bool left)
    {
        // The same grey as the title bar between the caps, with a bright top line; below the bar
        // the cap is clear.
        auto img = argb (12, 26);
        Graphics g (img);
        juce::Path p;
        p.addRoundedRectangle (left ? 0.0f : -12.0f, 0.0f, 24.0f, 14.0f, 12.0f, 12.0f, left, ! left, false, false);
        g.setColour (Colour (0xffa8a8a8));
        g.fillPath (p);
        return img;
    }

    // The object list's background: dark glass with faint row guides and a sheen across the top;
    // drawn under the rows and again, faintly, over them.
    Image listBackground()
    {
        auto img = rgb (246, 360);
        Graphics g (img);
        vGradient (g, Rect (0.0f, 0.0f, 246.0f, 360.0f), Colour (0xff1b2430), Colour (0xff07090c));
        for (int y = 0; y < 360; y += 2)
        {
            g.setColour (Colour (0x08000000));
            g.fillRect (0, y, 246, 1);
        }
        g.setGradientFill (juce::ColourGradient (Colour (0x30ffffff), 0.0f, 0.0f, Colour (0x00ffffff), 60.0f, 120.0f, false));
        g.fillRect (0, 0, 246, 120);
        return img;
    }

    Image listThumb()
    {
        auto img = rgb (25, 43);
        Graphics g (img);
        g.fillAll (Colour (0xff000000));
        metalCap (g, Rect (0.0f, 0.0f, 25.0f, 43.0f), 4.0f, Colour (0xff7d828a), Colour (0xff33363b));
        for (int i = 0; i < 5; ++i)
        {
            const float y = 14.0f + 3.0f * (float) i;
            g.setColour (Colour (0x90000000));
            g.fillRect (6.0f, y, 13.0f, 1.0f);
            g.setColour (Colour (0x40ffffff));
            g.fillRect (6.0f, y + 1.0f, 13.0f, 1.0f);
        }
        return img;
    }

    // The activity meter's gradient, 3 x 107: red at the top, amber, then green.
    Image meter()
    {
        auto img = rgb (3, 107);
        Graphics g (img);
        juce::ColourGradient grad (Colour (0xffff3020), 0.0f, 0.0f, Colour (0xff10a040), 0.0f, 107.0f, false);
        grad.addColour (0.12, Colour (0xffffa020));
        grad.addColour (0.3, Colour (0xffe8e030));
        grad.addColour (0.5, Colour (0xff50d050));
        g.setGradientFill (grad);
        g.fillAll();
        for (int y = 2; y < 107; y += 3)
        {
            g.setColour (Colour (0x50000000));
            g.fillRect (0, y, 3, 1);
        }
        g.setColour (Colour (0x30ffffff));
        g.fillRect (0, 0, 1, 107);
        return img;
    }

    // Drawbar, 32 x 151: a chromed shaft with its footage scale (the shaft shows 8 at the handle
    // down to 1 at the top) and a moulded handle in rows 101 to 150.
    Image drawbar (Colour handle, Colour handleDark, Colour lettering)
    {
        auto img = argb (32, 151);
        Graphics g (img);
        const Rect shaft (11.0f, 0.0f, 10.0f, 102.0f);
        juce::ColourGradient chrome (Colour (0xff8c9097), shaft.getX(), 0.0f, Colour (0xff4a4d52), shaft.getRight(), 0.0f, false);
        chrome.addColour (0.35, Colour (0xffeef0f3));
        g.setGradientFill (chrome);
        g.fillRect (shaft);
        for (int n = 1; n <= 8; ++n)
        {
            const float y = 100.0f - 12.0f * (float) n;
            g.setColour (Colour (0xff17181a));
            g.fillRect (shaft.getX(), y + 11.0f, shaft.getWidth(), 0.8f);
            text (g, juce::String (n), Rect (shaft.getX(), y, shaft.getWidth(), 11.0f), 9.0f, Colour (0xff17181a));
        }
        // Handle: a rounded block, its face lit from above, a bevelled collar where the shaft enters.
        const Rect block (1.0f, 101.0f, 30.0f, 49.0f);
        g.setColour (Colour (0xff050505));
        g.fillRoundedRectangle (block.expanded (1.0f, 0.5f), 6.0f);
        juce::ColourGradient face (handle.brighter (0.35f), 0.0f, block.getY(), handleDark, 0.0f, block.getBottom(), false);
        face.addColour (0.3, handle);
        g.setGradientFill (face);
        g.fillRoundedRectangle (block, 6.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0x50ffffff), 4.0f, 0.0f, Colour (0x00ffffff), 16.0f, 0.0f, false));
        g.fillRoundedRectangle (block.withWidth (12.0f).reduced (1.0f, 3.0f), 4.0f);
        g.setColour (Colour (0x60000000));
        g.fillRoundedRectangle (9.0f, 101.0f, 14.0f, 4.0f, 1.5f);
        g.setColour (lettering.withAlpha (0.55f));
        g.fillRoundedRectangle (9.0f, 128.0f, 14.0f, 2.0f, 1.0f);
        return img;
    }

    // Channel display pieces: a fader cap 6 x 15, a column of ten LEDs in eleven 3 x 42 frames
    // (frame n lights n from the bottom: green, amber, red), and a wheel cap 13 x 17.
    Image displayBarCap()
    {
        auto img = argb (6, 15);
        Graphics g (img);
        metalCap (g, Rect (0.0f, 0.0f, 6.0f, 15.0f), 1.5f, Colour (0xffe0e3e7), Colour (0xff70747b));
        g.setColour (Colour (0xff0063e8));
        g.fillRect (0.5f, 7.0f, 5.0f, 1.0f);
        return img;
    }

    Image displayLedColumn()
    {
        auto img = argb (33, 42);
        Graphics g (img);
        for (int n = 0; n <= 10; ++n)
            for (int k = 0; k < 10; ++k)
            {
                const float y = 42.0f - 4.0f * (float) (k + 1) + 1.0f;
                const Colour hue = k >= 9 ? Colour (0xffff3b2b) : k >= 7 ? Colour (0xffffb020) : Colour (0xff3ce060);
                g.setColour (k < n ? hue : hue.darker (2.6f).withAlpha (0.9f));
                g.fillRect ((float) (3 * n), y, 3.0f, 3.0f);
                if (k < n)
                {
                    g.setColour (Colour (0x70ffffff));
                    g.fillRect ((float) (3 * n) + 0.5f, y + 0.5f, 1.0f, 1.0f);
                }
            }
        return img;
    }

    Image displayWheelCap()
    {
        auto img = argb (13, 17);
        Graphics g (img);
        metalCap (g, Rect (0.0f, 0.0f, 13.0f, 17.0f), 2.5f, Colour (0xffd6e6f6), Colour (0xff5d6f82));
        g.setColour (ledBlueLight);
        g.fillRect (1.5f, 8.0f, 10.0f, 1.5f);
        return img;
    }
}

std::vector<Named> widgetArtwork()
{
    return {
        { "knob_strip.png", [] { return knobStrip (false); } },
        { "knob_strip_lit.png", [] { return knobStrip (true); } },
        { "knob_base.png", knobBase },
        { "slider_thumb.png", sliderThumb },
        { "selbox.png", selectorBox },
        { "selbox_button.png", selectorButton },
        { "selbox_overlay.png", selectorOverlay },
        { "program_box.png", programBox },
        { "led_off.png", [] { return ledImage (false); } },
        { "led_on.png", [] { return ledImage (true); } },
        { "number_box.png", [] { return smallWindow (54, 13); } },
        { "switch_up.png", [] { return switchImage (false); } },
        { "switch_down.png", [] { return switchImage (true); } },
        { "check_off.png", [] { return checkImage (0); } },
        { "check_on.png", [] { return checkImage (1); } },
        { "check_down.png", [] { return checkImage (2); } },
        { "rate_slider.png", [] { return rateSlider (false); } },
        { "rate_slider_down.png", [] { return rateSlider (true); } },
        { "plate_large.png", [] { return namePlate (58, 44); } },
        { "plate_small.png", [] { return namePlate (58, 18); } },
        { "key_white.png", [] { return whiteKey (false); } },
        { "key_white_down.png", [] { return whiteKey (true); } },
        { "key_black.png", [] { return blackKey (false); } },
        { "key_black_down.png", [] { return blackKey (true); } },
        { "title_cap_left.png", [] { return titleCap (true); } },
        { "title_cap_right.png", [] { return titleCap (false); } },
        { "list_background.png", listBackground },
        { "list_thumb.png", listThumb },
        { "meter.png", meter },
        { "velocity_box.png", [] { return smallWindow (27, 13); } },
        { "drawbar_brown.png", [] { return drawbar (Colour (0xff7a4424), Colour (0xff3a1d0e), Colour (0xfff0e0c0)); } },
        { "drawbar_white.png", [] { return drawbar (Colour (0xffe8e0cc), Colour (0xff9c9482), Colour (0xff202020)); } },
        { "drawbar_black.png", [] { return drawbar (Colour (0xff2a2a2c), Colour (0xff060606), Colour (0xffe0e0e0)); } },
        { "chdisp_cap.png", displayBarCap },
        { "chdisp_leds.png", displayLedColumn },
        { "chdisp_wheel_cap.png", displayWheelCap },
    };
}
}
