/*
 * Tests the skin's artwork table and its drawing routines by painting into fresh, fully
 * transparent juce images and reading back single pixels. The Artwork tests check the table's
 * order, its unique names and decoded sizes, the strip geometry, the shared decode cache and
 * clamped reads past a source image. The FeelAndLook tests check where the frame pieces and the
 * drop shadow land, and that the tiled background comes out byte for byte the same however many
 * bands it is composed in. Each inner brace block ends its Graphics before the image is probed.
 */
#include <gtest/gtest.h>

#include "Snapshot.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/FeelAndLook.h"
#include "ui/frame/StsResor.h"

#include <cstring>
#include <set>

namespace
{
    // Every test image starts cleared to transparent, so an alpha of zero means nothing was
    // painted at that pixel.
    bool clear (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y).getAlpha() == 0; }
}

TEST (Artwork, EveryEmbeddedImageDecodesAtItsLaidOutSizeAndOpaqueArtHasNoClearPixel)
{
    const auto& table = Artwork::entries();
    // This is an ASSERT rather than an EXPECT because the loop below also requires each entry's
    // index to equal its id, so a size mismatch has to stop the test here.
    ASSERT_EQ (table.size(), (size_t) Artwork::Id::count);
    std::set<std::string> names;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& e = table[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ ((size_t) e.id, i);
        // std::set::insert returns false in .second for a name it already holds, so a repeated
        // name fails here.
        EXPECT_TRUE (names.insert (e.name).second);
        const auto img = Artwork::get (e.id);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getWidth(), e.width);
        EXPECT_EQ (img.getHeight(), e.height);
        if (e.opaque)
        {
            int clearPixels = 0;
            for (int y = 0; y < img.getHeight(); ++y)
                for (int x = 0; x < img.getWidth(); ++x)
                    clearPixels += img.getPixelAt (x, y).getAlpha() != 255;
            EXPECT_EQ (clearPixels, 0);
        }
    }
}

TEST (Artwork, StripsAndSheetsHoldWholeFramesAtTheirPitch)
{
    using namespace Artwork;
    struct Strip { Id id; int first, pitch, frameWidth, frames, frameHeight; };
    // Each row gives the first frame's x, the pitch, the frame width, the frame count and the
    // height; the LED column's pitch equals its frame width, so its frames sit edge to edge.
    const Strip strips[] = {
        { Id::knobStrip,    0, knobFramePitch, knobFrameSize, knobFrameCount, knobFrameSize },
        { Id::knobStripLit, 0, knobFramePitch, knobFrameSize, knobFrameCount, knobFrameSize },
        { Id::wheelStrip,   wheelFirstX, wheelFramePitch, wheelFrameWidth, wheelFrameCount, wheelFrameHeight },
        { Id::channelLeds,  0, ledColumnFrameWidth, ledColumnFrameWidth, ledColumnFrames, 42 },
    };
    for (const auto& s : strips)
    {
        const auto& e = entry (s.id);
        SCOPED_TRACE (e.name);
        // The last frame begins at first + (frames - 1) * pitch and ends frameWidth later, so the
        // strip holds no partial frame at its right edge; for example 3 frames of width 46 at
        // pitch 50 from x 0 end at 146.
        EXPECT_EQ (e.width, s.first + (s.frames - 1) * s.pitch + s.frameWidth);
        EXPECT_EQ (e.height, s.frameHeight);
    }
    const auto& tiles = entry (Id::lcdTiles);
    // The tile sheet has to hold the whole grid, but its spare margin must be less than one more
    // column (and, below, one more row).
    EXPECT_GE (tiles.width, lcdTileColumns * lcdTileWidth);
    EXPECT_LT (tiles.width, (lcdTileColumns + 1) * lcdTileWidth);
    EXPECT_GE (tiles.height, lcdTileRows * lcdTileHeight);
    EXPECT_LT (tiles.height, (lcdTileRows + 1) * lcdTileHeight);

    // Every knob frame shows a knob: its centre is drawn, its corner is clear.
    const auto knob = get (Id::knobStrip);
    // Every ninth frame is sampled; f * knobFramePitch is the x at which frame f begins.
    for (int f = 0; f < knobFrameCount; f += 9)
    {
        EXPECT_EQ (knob.getPixelAt (f * knobFramePitch + 23, 23).getAlpha(), 255) << f;
        EXPECT_TRUE (clear (knob, f * knobFramePitch, 0)) << f;
    }
    // Frame n of the LED column lights n steps: the top LED only in frame 10.
    const auto leds = get (Id::channelLeds);
    // x = n * 3 + 1 reads frame n, taking frames as 3 pixels wide, and row 4 lies near the top, so
    // frame 10 has to be brighter there than frame 9.
    EXPECT_LT (leds.getPixelAt (9 * 3 + 1, 4).getBrightness(), leds.getPixelAt (10 * 3 + 1, 4).getBrightness());
}

TEST (Artwork, TheCacheSharesOneDecodedImagePerData)
{
    const auto a = Artwork::get (Artwork::Id::knobStrip);
    const auto b = Artwork::get (Artwork::Id::knobStrip);
    // Comparing getPixelData pointers checks that both calls share one pixel buffer, not merely
    // that they hold equal pixels.
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
    StsResor resor;
    // A StsResor built afterwards must also hand out that same buffer instead of decoding the
    // strip again.
    EXPECT_EQ (resor.knobFrames.getPixelData(), a.getPixelData());
}

TEST (FeelAndLook, FramePiecesLandSixPixelsOutsideTheRectangle)
{
    FeelAndLook skin;
    // The frame set is loaded on the first drawFrame call, and the panel set stays unloaded
    // because nothing here asks for it.
    EXPECT_FALSE (skin.isFrameSetLoaded());
    juce::Image img (juce::Image::ARGB, 400, 140, true);
    {
        juce::Graphics g (img);
        skin.drawFrame (g, 100, 50, 200, 30);
    }
    EXPECT_TRUE (skin.isFrameSetLoaded());
    EXPECT_FALSE (skin.isPanelSetLoaded());
    // Corners at (94, 44), (296, 44), (296, 76), (94, 76); side edges from y 54, 22 pixels long.
    struct Probe { int x, y; bool drawn; };
    // For the rectangle (100, 50, 200, 30) the outer box runs from x 94 to 305 and from y 44 to
    // 85; each edge piece is 4 pixels thick (x 94..97, 302..305, y 44..47, 82..85), and the
    // interior point (150, 65) stays clear.
    const Probe probes[] = {
        { 94, 50, true }, { 93, 50, false }, { 97, 60, true }, { 98, 60, false },
        { 305, 60, true }, { 306, 60, false }, { 302, 60, true }, { 301, 60, false },
        { 200, 44, true }, { 200, 43, false }, { 200, 47, true }, { 200, 48, false },
        { 200, 85, true }, { 200, 86, false }, { 200, 82, true }, { 200, 81, false },
        { 150, 65, false },
    };
    for (const auto& p : probes)
        EXPECT_EQ (! clear (img, p.x, p.y), p.drawn) << p.x << "," << p.y;

    // A rectangle too small for the edges draws only the corners, and nothing fails.
    juce::Image small (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (small);
    // Pieces land 6 pixels outside the rectangle, so the outer corner falls at 14 + 6 and (20, 20)
    // lies just beyond it; the call must complete without failing.
    skin.drawFrame (g, 10, 10, 4, 4);
    EXPECT_TRUE (clear (small, 20, 20));
}

TEST (FeelAndLook, DropShadowIsAnOpaqueBlackBoxCentredOnTheInnerRectangle)
{
    juce::Image img (juce::Image::ARGB, 400, 260, true);
    {
        juce::Graphics g (img);
        // The arguments are a position, the box size and the inner size: a 280x150 box centred on
        // a 270x140 rectangle at (100, 50) is shifted back by (280 - 270) / 2 = 5, so it covers x
        // 95..374 and y 45..194.
        FeelAndLook::drawDropShadow (g, 100, 50, 280, 150, 270, 140);
        // A call with zero sizes must complete; none of the probes look at its area.
        FeelAndLook::drawDropShadow (g, 0, 0, 0, 10, 0, 0);
    }
    EXPECT_EQ (img.getPixelAt (95, 45).getARGB(), 0xff000000u);
    EXPECT_EQ (img.getPixelAt (374, 194).getARGB(), 0xff000000u);
    // These four probes sit one pixel outside each edge of the box and must stay untouched.
    EXPECT_TRUE (clear (img, 94, 45));
    EXPECT_TRUE (clear (img, 95, 44));
    EXPECT_TRUE (clear (img, 375, 194));
    EXPECT_TRUE (clear (img, 374, 195));
}

TEST (StsResor, TextPlateHasItsTitleBarCapsAndOutline)
{
    juce::Image img (juce::Image::ARGB, 320, 240, true);
    {
        juce::Graphics g (img);
        // A height of 0 is passed, yet the outline is found at y 120 and the plate ends before y
        // 222 (10 + 210 + 2), so the plate does not take its height from this argument.
        StsResor::drawTextPlate (g, 10, 10, 300, 0, "PROGRAM");
    }
    EXPECT_EQ (img.getPixelAt (30, 16).getARGB(), 0xffa8a8a8u);     // the title bar, left of the title
    EXPECT_FALSE (clear (img, 12, 16));                             // the left cap
    EXPECT_FALSE (clear (img, 307, 16));                            // the right cap
    EXPECT_GT (img.getPixelAt (10, 120).getAlpha(), 100);           // the outline's left side
    EXPECT_TRUE (clear (img, 160, 120));                            // the box's inside
    EXPECT_TRUE (clear (img, 160, 222));                            // below the 210-pixel box
}

TEST (Artwork, ReadsBeyondAnImageAreCutToItAndStillFillTheirDestination)
{
    // An RGB source is opaque throughout, so every red pixel copied over reads exactly 0xffff0000.
    juce::Image src (juce::Image::RGB, 10, 10, true);
    src.clear (src.getBounds(), juce::Colours::red);
    struct Case { int sx, sy, sw, sh; };
    // Each case reads past the bottom, the right side, or both; the part that falls inside the
    // source must still be stretched over the whole 20x20 destination, which is why both (1, 1)
    // and (18, 18) turn red.
    for (auto k : { Case { 0, 0, 10, 12 }, Case { 0, 0, 12, 10 }, Case { 5, 5, 20, 20 } })
    {
        juce::Image dst (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (dst);
            Artwork::drawClamped (g, src, 0, 0, 20, 20, k.sx, k.sy, k.sw, k.sh);
        }
        EXPECT_EQ (dst.getPixelAt (18, 18).getARGB(), 0xffff0000u) << k.sx << "," << k.sw << "x" << k.sh;
        EXPECT_EQ (dst.getPixelAt (1, 1).getARGB(), 0xffff0000u);
    }
    juce::Image dst (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (dst);
    // The three calls that follow are a source area starting at x 10 (the image's width), an
    // invalid image and a zero-width destination; none may paint anything.
    Artwork::drawClamped (g, src, 0, 0, 20, 20, 10, 0, 5, 5);   // wholly outside: nothing
    Artwork::drawClamped (g, {}, 0, 0, 20, 20, 0, 0, 5, 5);
    Artwork::drawClamped (g, src, 0, 0, 0, 20, 0, 0, 5, 5);
    EXPECT_EQ (dst.getPixelAt (5, 5).getAlpha(), 0);
}

TEST (FeelAndLook, BackgroundTilesTheTextureInBandsOneToOneBelowWidth1009)
{
    // With a clear tint the overlay adds nothing, so every textured pixel is a texture pixel.
    const auto texture = Artwork::get (Artwork::Id::panelTexture);
    struct Probe { int x, y, tx, ty; };
    struct Case { int w, h; std::vector<Probe> probes; };
    // Texture pixel (0, 0) lands at (5, 5) and x maps to x - 5 across the width. Rows start over
    // every 114 pixels (y 5, 119, 233, 347), so y 414, which is 67 below 347, reads row 67, and in
    // the 250-high case y 240 reads row 7.
    const Case cases[] = {
        { 950, 420, { { 5, 5, 0, 0 }, { 500, 60, 495, 55 }, { 5, 119, 0, 0 }, { 100, 233, 95, 0 }, { 100, 347, 95, 0 }, { 100, 414, 95, 67 } } },
        { 950, 64, { { 5, 5, 0, 0 }, { 100, 58, 95, 53 } } },
        { 600, 250, { { 50, 118, 45, 113 }, { 50, 119, 45, 0 }, { 50, 240, 45, 7 } } },
    };
    FeelAndLook skin;
    for (const auto& k : cases)
    {
        juce::Image img (juce::Image::RGB, k.w, k.h, true);
        {
            juce::Graphics g (img);
            skin.drawBackground (g, 0, 0, k.w, k.h, 0x00000000);
        }
        for (const auto& p : k.probes)
            EXPECT_EQ (img.getPixelAt (p.x, p.y).getARGB(), texture.getPixelAt (p.tx, p.ty).getARGB())
                << k.w << "x" << k.h << " at " << p.x << "," << p.y;
        // The border's bottom row, not texture.
        EXPECT_NE (img.getPixelAt (300, k.h - 1).getARGB(), texture.getPixelAt (295, 0).getARGB());
    }
}

TEST (FeelAndLook, ABackgroundComposedInBandsSideBySideIsTheOneComposedWhole)
{
    // The editor's smallest and largest sizes, the frame's strip along the top, the mixer's page and
    // the controls panel, with the tints they are drawn with.
    struct Case { int w, h; juce::uint32 tint; };
    const Case cases[] = { { 452, 150, 0xff000000 }, { 1028, 64, 0xff000000 }, { 984, 678, 0x44000000 },
                           { 950, 420, 0xff000000 }, { 1233, 1092, 0x44000000 }, { 701, 97, 0x80102030 } };
    // Rows are compared only over width * pixelStride bytes, so padding past the pixels of a line
    // cannot make two equal pictures differ.
    auto sameBytes = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;
        return true;
    };
    FeelAndLook skin;
    for (const auto& k : cases)
    {
        // One band is the reference picture; 2, 3, 4 and 7 bands must reproduce it byte for byte,
        // including splits that do not divide the height evenly.
        const auto whole = FeelAndLook::composeBackground (k.w, k.h, k.tint, 1);
        for (int bands : { 2, 3, 4, 7 })
            EXPECT_TRUE (sameBytes (FeelAndLook::composeBackground (k.w, k.h, k.tint, bands), whole)) << k.w << "x" << k.h << " in " << bands;
        // Drawn twice by a skin (the second time from what it kept): the same picture both times.
        for (int i = 0; i < 2; ++i)
        {
            juce::Image drawn (juce::Image::RGB, k.w, k.h, true);
            {
                juce::Graphics g (drawn);
                // The same skin draws twice, so both the first draw and the repeat must match the
                // reference.
                skin.drawBackground (g, 0, 0, k.w, k.h, k.tint);
            }
            EXPECT_TRUE (sameBytes (drawn, whole)) << k.w << "x" << k.h << " drawn " << i + 1;
        }
    }

    // A page drawn over it in bands: translucent pictures and a gradient blended onto it.
    const auto background = FeelAndLook::composeBackground (984, 678, 0x44000000, 1);
    juce::Image strip (juce::Image::ARGB, 58, 582, true);
    {
        juce::Graphics g (strip);
        g.setColour (juce::Colour (0xff5b5b5b));
        g.drawRoundedRectangle (0.0f, 0.0f, 58.0f, 582.0f, 4.0f, 1.0f);
        g.setColour (juce::Colour (0x80bbbbbb));
        g.fillEllipse (3.0f, 30.0f, 50.0f, 50.0f);
    }
    // Sixteen strips at a pitch of 61 end at x 973 and the gradient covers only 976x626, so the
    // right and bottom margins of the 984x678 page keep the plain background, and band seams are
    // tested over both blended and unblended areas.
    auto page = [&] (juce::Graphics& g)
    {
        g.drawImageAt (background, 0, 0);
        for (int i = 0; i < 16; ++i)
            g.drawImageAt (strip, 61 * i, 62);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x68030403), 40.0f, 232.0f, juce::Colour (0x1ac3c3c3), 1168.0f, 616.0f, false));
        g.fillRect (0, 0, 976, 626);
    };
    const auto pageWhole = FeelAndLook::drawInBands (juce::Image::RGB, 984, 678, 1, {}, page);
    EXPECT_TRUE (sameBytes (FeelAndLook::drawInBands (juce::Image::RGB, 984, 678, 4, {}, page), pageWhole));
}
