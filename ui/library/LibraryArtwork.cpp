/*
 * Draws the library manager's button, scrollbar and category icon images with juce::Graphics and
 * serves them from juce::ImageCache. Each getter hands a drawing lambda to cached, which draws
 * only when the cache holds no valid image under that getter's key; later calls return the stored
 * image. categoryCell maps a program's category and sub-category to the sheet cell that LibPreview
 * cuts out of categorySheet.
 */
#include "ui/library/LibraryArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    using juce::Colour;

    // Cached under fixed keys, so every button and list shares one copy of each image.
    juce::Image cached (juce::int64 key, const std::function<juce::Image()>& draw)
    {
        // A miss, or an image the cache has since dropped, gives an invalid image and so a fresh
        // draw under the same key.
        auto image = juce::ImageCache::getFromHashCode (key);
        if (! image.isValid())
        {
            image = draw();
            juce::ImageCache::addImageToCache (image, key);
        }
        return image;
    }

    // A brushed, dark pill of the given height at twice the size it is drawn at.
    void drawBody (juce::Graphics& g, juce::Rectangle<float> r)
    {
        // Vertical gradient, light at the top and dark at the bottom, with a sharp step between
        // 0.48 and 0.52 that reads as a centre crease.
        juce::ColourGradient body (Colour (0xff5b5e6a), 0.0f, r.getY(), Colour (0xff24252b), 0.0f, r.getBottom(), false);
        body.addColour (0.48, Colour (0xff3f414b));
        body.addColour (0.52, Colour (0xff30323a));
        g.setGradientFill (body);
        g.fillRoundedRectangle (r.reduced (1.0f), 8.0f);
        g.setColour (Colour (0x40ffffff));
        // A faint highlight 3 pixels below the top, stopping 8 pixels short of each end so it
        // stays inside the rounded corners.
        g.drawHorizontalLine ((int) r.getY() + 3, r.getX() + 8.0f, r.getRight() - 8.0f);
        g.setColour (Colour (0xff101014));
        g.drawRoundedRectangle (r.reduced (1.0f), 8.0f, 2.0f);
    }

    // Icon colours by category column; every cell of a column shares its hue, lighter by row.
    Colour categoryColour (int column)
    {
        // Columns 0 to 20 get 21 evenly spaced hues; column 21 would repeat column 0.
        return Colour::fromHSV ((float) (column % 21) / 21.0f, 0.55f, 0.85f, 1.0f);
    }
}

namespace LibraryArtwork
{
    juce::Image buttonBody()
    {
        return cached (0x5a4c1b0001, []
        {
            juce::Image img (juce::Image::ARGB, 200, 48, true);
            juce::Graphics g (img);
            // The pill is 216 wide in a 200-wide image, so its rounded right end is cut off;
            // buttonCap supplies that end.
            drawBody (g, { 0.0f, 0.0f, 216.0f, 48.0f });   // the right end is the cap's
            return img;
        });
    }

    juce::Image buttonCap()
    {
        return cached (0x5a4c1b0002, []
        {
            juce::Image img (juce::Image::ARGB, 10, 48, true);
            juce::Graphics g (img);
            // The same 216-wide pill shifted 206 to the left, so this 10-wide image holds its last
            // 10 pixels, x 206 to 216, and its gradient, highlight and outline line up with the
            // body's.
            drawBody (g, { -206.0f, 0.0f, 216.0f, 48.0f });
            return img;
        });
    }

    juce::Image scrollThumb()
    {
        return cached (0x5a4c1b0003, []
        {
            juce::Image img (juce::Image::ARGB, 25, 43, true);
            juce::Graphics g (img);
            const juce::Rectangle<float> r (2.0f, 1.0f, 21.0f, 41.0f);
            juce::ColourGradient grad (Colour (0xff9a9eb0), r.getX(), 0.0f, Colour (0xff4a4d5a), r.getRight(), 0.0f, false);
            g.setGradientFill (grad);
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (Colour (0xff1a1a1f));
            g.drawRoundedRectangle (r, 4.0f, 1.2f);
            g.setColour (Colour (0x80000000));
            // Three grip lines, at y 17, 21 and 25.
            for (int i = -1; i <= 1; ++i)
                g.drawHorizontalLine (21 + 4 * i, 7.0f, 18.0f);
            return img;
        });
    }

    juce::Image categorySheet()
    {
        return cached (0x5a4c1b0004, []
        {
            // 21 columns of 50 and 5 rows of 25 need 1050 x 125; each cell is drawn 49 x 24, which
            // leaves a one-pixel gap between cells.
            juce::Image img (juce::Image::ARGB, 1054, 126, true);
            juce::Graphics g (img);
            for (int column = 0; column < 21; ++column)
                for (int row = 0; row < 5; ++row)
                {
                    const juce::Rectangle<float> cell ((float) column * 50.0f, (float) row * 25.0f, 49.0f, 24.0f);
                    const auto c = categoryColour (column).brighter (0.25f * (float) row);
                    g.setColour (c.withAlpha (0.25f));
                    g.fillRoundedRectangle (cell.reduced (1.0f), 5.0f);
                    g.setColour (c);
                    g.drawRoundedRectangle (cell.reduced (1.0f), 5.0f, 1.2f);
                    // A mark per column, a dot per row: icons that tell categories apart at a glance.
                    const auto centre = cell.getCentre();
                    juce::Path mark;
                    // Star points run from 3 to 7 by column % 5, with the rotation growing by 0.3
                    // per column; row r gets r + 1 dots, and its colour is 0.25 brighter per row.
                    mark.addStar (centre.translated (-8.0f, 0.0f), 3 + column % 5, 3.0f, 7.0f, (float) column * 0.3f);
                    g.fillPath (mark);
                    for (int d = 0; d <= row; ++d)
                        g.fillEllipse (centre.x + 4.0f + 4.0f * (float) d, centre.y - 1.5f, 3.0f, 3.0f);
                }
            return img;
        });
    }

    juce::Point<int> categoryCell (int k, int s) noexcept
    {
        // Categories 0 to 13 pick a column and a row by sub-category, and a sub-category they do
        // not list falls back to row 0 or a default column. Category 2 with sub-category 2 gives
        // (2, 2), category 7 with 3 gives (8, 0), and category 7 with 9 gives (7, 0). Any other
        // category passes through as (category, sub-category).
        switch (k)
        {
            case 0:  return { 0, 0 };
            case 1:  return { 1, s == 2 ? 1 : s == 3 ? 2 : s == 4 ? 3 : 0 };
            case 2:  return { 2, s >= 1 && s <= 3 ? s : 0 };
            case 3:  return { 3, s == 2 ? 1 : 0 };
            case 4:  return { 4, s == 2 ? 1 : s == 3 ? 2 : s == 4 ? 3 : 0 };
            case 5:  return { 9, s == 1 ? 1 : 0 };
            case 6:  return { 6, 0 };
            case 7:  return { s == 2 ? 5 : s == 3 ? 8 : 7, 0 };
            case 8:  return { 10, 0 };
            case 9:  return { 12, 0 };
            case 10: return { 19, 0 };
            case 11: return { s == 2 ? 14 : 13, 0 };
            case 12: return { s == 2 ? 16 : 15, 0 };
            case 13: return { 20, 0 };
            default: return { k, s };
        }
    }
}
