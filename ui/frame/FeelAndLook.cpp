/*
 * Draws the editor's frame, panels and brushed background from artwork images, loading each image
 * set on first use. Backgrounds are composed by drawInBands, which splits the rows among threads.
 * Each thread draws the whole picture through a context clipped to its band, and the bands are
 * then copied into one image. backgroundPicture looks first in this skin's short list of
 * strip-sized pictures, then in two process-wide slots that prepareBackground fills on worker
 * threads, and composes anew only when neither holds the requested size and tint.
 */
#include "ui/frame/FeelAndLook.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

#include "ui/frame/Artwork.h"

namespace
{
    using Artwork::Id;

    // Stretches the whole image into the rectangle. An image that failed to load, or a rectangle
    // of no area, is skipped, so missing artwork just leaves a gap.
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

// The loaded flag is set whatever the lookups return, so an empty image stays empty and is never
// looked up again.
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
    // Corners are 10 pixels square, starting 6 outside the rectangle, and edges are 4 thick
    // between them. For w 100, the right corners span x + 96 to x + 106, mirroring the left ones
    // at x - 6. When w or h is 8 or less, drawStretched skips the matching edges.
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
    // The box is cleared to opaque black and drawn centred: for w 120 and innerWidth 100, it
    // starts 10 pixels left of x.
    juce::Image box (juce::Image::RGB, w, h, true);
    box.clear (box.getBounds(), juce::Colour (0xff000000));
    g.drawImageAt (box, x - (w - innerWidth) / 2, y - (h - innerHeight) / 2);
}

FeelAndLook::PanelSet FeelAndLook::panelSet (juce::Image (*picture) (Id))
{
    // The order here must follow PanelSet's member order, since the set is built by aggregate
    // initialisation.
    return { picture (Id::panelCornerTL), picture (Id::panelCornerTR), picture (Id::panelCornerBL),
             picture (Id::panelCornerBR), picture (Id::panelEdgeTop), picture (Id::panelEdgeBottom),
             picture (Id::panelEdgeLeft), picture (Id::panelEdgeRight), picture (Id::panelTexture),
             picture (Id::panelTint) };
}

void FeelAndLook::loadPanelSet()
{
    // The set is marked loaded even if some images came back empty; the panel then shows the bare
    // fill where they are missing.
    panel = panelSet (&Artwork::get);
    panelLoaded = true;
}

void FeelAndLook::drawPanelBorder (const PanelSet& set, juce::Graphics& g, int w, int h)
{
    // Edges are 7 pixels thick. Corners are drawn after the edges so they cover the edge ends, and
    // all four are placed by the top-left corner's width on both axes.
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

// The panel is composed afresh into an opaque picture at every call; it is not kept like strip
// backgrounds.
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

void FeelAndLook::drawBackgroundInto (juce::Graphics& ig, const PanelSet& set, int w, int h, juce::uint32 tint)
{
    // Cleared to the panel colour, so rows that no texture band reaches are not left black.
    ig.saveState();
    ig.fillAll (juce::Colour (0xff161616));
    drawPanelBorder (set, ig, w, h);
    // Restoring puts back the colour and opacity that were in effect before the fill, so the
    // texture below is drawn with them.
    ig.restoreState();

    if (set.texture.isValid())
    {
        // At most 1009 texture columns are read. A narrower background reads w - 10 columns, so
        // the 5-pixel side margins stay clear. For w 984, 974 columns map one to one; wider than
        // 1009, the texture is stretched.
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

        // A short background gets one piece inside the 5-pixel margin. A taller one stacks 114-row
        // pieces from row 5 and ends with a shorter piece once fewer than 124 rows remain. For h
        // 678 the pieces start at rows 5, 119, 233, 347 and 461, then 98 rows at 575, ending 5
        // above the bottom. At most ten full pieces are drawn.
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
        // The overlay is stretched over the whole picture, border included. setOpacity, called
        // after setColour, sets the image's opacity to the tint's alpha.
        ig.setColour (juce::Colour (tint));
        ig.setOpacity (juce::Colour (tint).getFloatAlpha());
        ig.drawImage (set.tintOverlay, 0, 0, w, h, 0, 0, set.tintOverlay.getWidth(), set.tintOverlay.getHeight());
    }
}

int FeelAndLook::backgroundBands (int w, int h)
{
    // The scaled tint overlay costs about the same for every row; a band under 32 rows is not worth
    // a thread.
    const int cores = (int) juce::jmax (1u, std::thread::hardware_concurrency());
    // For 984 x 678 on eight cores, 678 / 32 is 21, which is capped to 4 bands. A 20-row strip
    // gives 0, which is raised to 1. A reported core count of 0 counts as one.
    return w <= 0 || h <= 0 ? 1 : juce::jlimit (1, juce::jmin (4, cores), h / 32);
}

juce::Image FeelAndLook::composeBackground (int w, int h, juce::uint32 tint, int bands)
{
    // Looks the artwork up through Artwork::get on the calling thread, inside contextsMade, before
    // any band starts.
    return composeBackground (w, h, tint, bands, [] { return panelSet (&Artwork::get); });
}

juce::Image FeelAndLook::composeBackground (int w, int h, juce::uint32 tint, int bands, const std::function<PanelSet()>& pictures)
{
    // The set is filled once, on the calling thread, before the bands start. Every band thread
    // then only reads the same images.
    PanelSet set;
    return drawInBands (juce::Image::RGB, w, h, bands, [&set, &pictures] { set = pictures(); },
                        [&set, w, h, tint] (juce::Graphics& g) { drawBackgroundInto (g, set, w, h, tint); });
}

juce::Image FeelAndLook::drawInBands (juce::Image::PixelFormat format, int w, int h, int bands,
                                      const std::function<void()>& contextsMade, const std::function<void (juce::Graphics&)>& draw,
                                      juce::Image into)
{
    // Bands are capped at one per row, so no band is empty when h is positive. rowsOf splits the
    // rows by integer division: for h 100 and 3 bands, rows 0–33, 33–66 and 66–100.
    bands = juce::jlimit (1, juce::jmax (1, h), bands);
    auto rowsOf = [h, bands] (int b) { return juce::Range<int> (h * b / bands, h * (b + 1) / bands); };

    // Each band is drawn on a picture of its own of the whole size, through a context clipped to its
    // rows, so every pixel is computed as one context over the whole picture computes it. (Contexts on
    // one picture from several threads would share the picture's change notifications.)
    juce::Image img = into.isValid() ? into : juce::Image (format, w, h, true);
    std::vector<juce::Image> pieces ((size_t) bands);
    std::vector<std::unique_ptr<juce::Graphics>> contexts;
    for (int b = 0; b < bands; ++b)
    {
        // The drawing covers every pixel first, and only the band's rows are taken: the rest of a
        // band's own picture is never touched.
        pieces[(size_t) b] = b == 0 ? img : juce::Image (format, w, h, false);
        contexts.push_back (std::make_unique<juce::Graphics> (pieces[(size_t) b]));
        if (bands > 1)
            contexts.back()->reduceClipRegion (0, rowsOf (b).getStart(), w, rowsOf (b).getLength());
    }
    // contextsMade runs before any band thread starts, so whatever it sets is visible to every
    // band.
    if (contextsMade)
        contextsMade();

    auto drawBand = [&contexts, &draw] (int b) { draw (*contexts[(size_t) b]); };
    std::vector<std::future<void>> others;
    for (int b = 1; b < bands; ++b)
    {
        try
        {
            // Band 0 stays on this thread, and each other band gets its own std::async thread. All
            // of them are waited for below, so the captured references outlive every band.
            others.push_back (std::async (std::launch::async, drawBand, b));
        }
        catch (const std::system_error&)
        {
            drawBand (b);    // no thread to spare: here, one after the other
        }
    }
    drawBand (0);
    // get also rethrows any exception thrown inside a band's drawing.
    for (auto& other : others)
        other.get();
    // Every context is destroyed before pixels are read, so no context still holds a piece while
    // it is copied.
    contexts.clear();

    if (bands > 1)
    {
        // Band 0 was drawn straight onto img. Each other band's rows are copied from its piece, w
        // times the pixel stride bytes per row, since all pieces share one format and size.
        const juce::Image::BitmapData out (img, juce::Image::BitmapData::readWrite);
        for (int b = 1; b < bands; ++b)
        {
            const juce::Image::BitmapData in (pieces[(size_t) b], juce::Image::BitmapData::readOnly);
            for (int y = rowsOf (b).getStart(); y < rowsOf (b).getEnd(); ++y)
                std::memcpy (out.getLinePointer (y), in.getLinePointer (y), (size_t) (w * out.pixelStride));
        }
    }
    return img;
}

namespace
{
    // The backgrounds composed ahead, process-wide: their sizes, tints and pictures to come.
    struct PreparedBackground
    {
        int w = 0, h = 0;
        juce::uint32 tint = 0;
        std::future<juce::Image> picture;
    };
    // A slot is free once its future is no longer valid, which happens after its picture has been
    // taken with get or share.
    std::array<PreparedBackground, 2> prepared;   // message thread
}

juce::Image FeelAndLook::backgroundPicture (int w, int h, juce::uint32 tint)
{
    if (! panelLoaded)
        loadPanelSet();
    if (w <= 0 || h <= 0)
        return {};

    // Lookup order: this skin's recent pictures, then a picture prepared ahead by any skin, then a
    // fresh composition.
    for (const auto& c : composedBackgrounds)
        if (c.w == w && c.h == h && c.tint == tint)
            return c.picture;
    for (auto& p : prepared)
    {
        if (p.picture.valid() && p.w == w && p.h == h && p.tint == tint)
        {
            // This waits if the worker is still drawing, and it leaves the slot's future invalid,
            // which frees the slot. An empty result falls through to composing.
            auto img = p.picture.get();
            if (img.isValid())
                return img;
        }
    }
    // Composed from this skin's loaded panel set rather than looking the artwork up again.
    auto img = composeBackground (w, h, tint, backgroundBands (w, h), [this] { return panel; });
    // The strip along the top is drawn at every repaint of the frame; larger backgrounds are kept by
    // the pages that draw them.
    if (h <= 128)
    {
        // Newest goes at the front; past two entries, the oldest is dropped.
        composedBackgrounds.insert (composedBackgrounds.begin(), { w, h, tint, img });
        if (composedBackgrounds.size() > composedBackgroundsKept)
            composedBackgrounds.pop_back();
    }
    return img;
}

std::shared_future<juce::Image> FeelAndLook::backgroundPictureLater (int w, int h, juce::uint32 tint)
{
    if (! panelLoaded)
        loadPanelSet();
    // share leaves the slot's own future invalid, which frees the slot. A later backgroundPicture
    // at this size therefore composes anew instead of finding it.
    for (auto& p : prepared)
        if (p.picture.valid() && p.w == w && p.h == h && p.tint == tint)
            return p.picture.share();

    // With nothing prepared, the picture is composed now on the message thread and handed back as
    // an already-ready future.
    std::promise<juce::Image> now;
    now.set_value (backgroundPicture (w, h, tint));
    return now.get_future().share();
}

void FeelAndLook::drawBackground (juce::Graphics& g, int, int, int w, int h, juce::uint32 tint)
{
    // The x and y arguments are ignored; the picture always goes at the context's origin, at full
    // opacity.
    const auto img = backgroundPicture (w, h, tint);
    if (! img.isValid())
        return;
    g.setColour (juce::Colour (0xff000000));
    g.setOpacity (1.0f);
    g.drawImageAt (img, 0, 0);
}

void FeelAndLook::prepareBackground (int w, int h, juce::uint32 tint, int bands)
{
    if (w <= 0 || h <= 0)
        return;
    // Nothing is started when both slots are busy, or when a slot already holds this size and
    // tint.
    auto free = std::find_if (prepared.begin(), prepared.end(), [] (const PreparedBackground& p) { return ! p.picture.valid(); });
    if (free == prepared.end())
        return;
    for (const auto& p : prepared)
        if (p.picture.valid() && p.w == w && p.h == h && p.tint == tint)
            return;

    std::promise<void> contextMade;
    auto made = contextMade.get_future();
    free->w = w;
    free->h = h;
    free->tint = tint;
    bands = bands > 0 ? bands : backgroundBands (w, h);
    // The promise is fulfilled inside contextsMade: after drawInBands has made every context, but
    // before the artwork is fetched or any band drawn. So made.wait() below returns that early,
    // not when the picture is finished.
    free->picture = std::async (std::launch::async, [w, h, tint, bands, promise = std::move (contextMade)]() mutable
    {
        return composeBackground (w, h, tint, bands, [&promise]
        {
            promise.set_value();
            return panelSet (&Artwork::decoded);
        });
    });
    made.wait();
}
