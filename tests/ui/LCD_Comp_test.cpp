/*
 * Checks the LCD display in four ways: how category and sub-category pairs pick tiles from a 21 x
 * 5 sheet, with bytes outside it falling back to the blank tile at 0,0; how the category line is
 * joined; when the number field shows the object's number or a typed one; and the order of click
 * codes its owner sees. Drawing is checked against written snapshot images. Owner reads clickCode
 * inside each change callback, so a press and its release must arrive as two separate changes, not
 * one coalesced change.
 */
#include <gtest/gtest.h>

#include "Snapshot.h"
#include "support/TestSupport.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/MouseAt.h"

#include <vector>

namespace
{
    // Records the click code that the owner reads in each of its change callbacks.
    struct Owner : juce::ChangeListener
    {
        LCD_Comp& display;
        std::vector<int> seen;
        explicit Owner (LCD_Comp& d) : display (d) { display.addChangeListener (this); }
        ~Owner() override { display.removeChangeListener (this); }
        // clickCode is read during the callback because a later read would only give the last code
        // set.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { seen.push_back (display.clickCode); }
    };
}

TEST (LCD_Comp, CategoryPairsPickTilesInsideTheSheet)
{
    struct Case { int category, sub, column, row; };
    // The in-range pairs follow no single pattern (5/1 lands at column 9, 13/2 at column 20), so
    // this table is what fixes the mapping.
    const Case cases[] = {
        { 0, 0, 0, 0 }, { 1, 0, 1, 0 }, { 1, 3, 1, 2 }, { 2, 3, 2, 3 }, { 5, 1, 9, 1 }, { 7, 3, 8, 0 },
        { 13, 2, 20, 0 }, { 14, 3, 14, 3 }, { 20, 4, 20, 4 },
        // Raw bytes that would read past the 21 x 5 sheet show the blank tile.
        { 21, 0, 0, 0 }, { 30, 1, 0, 0 }, { 14, 5, 0, 0 }, { 15, 100, 0, 0 }, { -3, 0, 0, 0 }, { 127, 127, 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LCD_Comp::tileFor (c.category, c.sub), juce::Point<int> (c.column, c.row))
            << c.category << "/" << c.sub;
}

TEST (LCD_Comp, CategoryLineJoinsTheSubCategory)
{
    struct Case { int category, sub; const char* text; };
    // Category 0 shows dashes, sub-category 0 adds no suffix, and categories without a name (14,
    // -1) show their raw number.
    const Case cases[] = {
        { 0, 0, "-----------" }, { 1, 1, "PIANO: German" }, { 1, 0, "PIANO" }, { 4, 4, "ORGAN: Pipe" },
        { 13, 2, "MISC: Electric" }, { 14, 0, "14" }, { 14, 1, "14: Acoustic" }, { -1, 0, "-1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LCD_Comp::categoryText (c.category, c.sub), juce::String (c.text)) << c.category << "/" << c.sub;
}

TEST (LCD_Comp, NumberFieldShowsTheObjectOrTheTypedNumber)
{
    LCD_Comp lcd (LCD_Comp::programDisplay, 280, 150);
    lcd.showObject (0, 1, 1, "Grand", "PIANO", "", "");
    EXPECT_EQ (lcd.getNumberText(), "");
    // Object number 0 leaves the field empty, while 42 shows as "42".
    lcd.showObject (42, 1, 1, "Grand", "PIANO", "", "");
    EXPECT_EQ (lcd.getNumberText(), "42");
    lcd.showNumber (25);
    EXPECT_EQ (lcd.getNumberText(), "25");
    EXPECT_TRUE (lcd.isNumberMode());
    // A typed number survives a sub-category change, but setText puts the object's number 42 back
    // while keeping the new name.
    lcd.setSubCategory (2);
    EXPECT_TRUE (lcd.isNumberMode());
    lcd.setText ("Upright");
    EXPECT_EQ (lcd.getNumberText(), "42");
    EXPECT_EQ (lcd.getNameText(), "Upright");
}

TEST (LCD_Comp, PressReachesTheOwnerBeforeAndApartFromTheRelease)
{
    LCD_Comp lcd (LCD_Comp::programDisplay, 280, 150);
    Owner owner (lcd);

    struct Case { int x, y, code; };
    // Up to x 62 and y 32 a press gives 501, x 63 gives 503 and y 33 gives 502; the release then
    // always reports 506.
    const Case cases[] = { { 10, 10, 501 }, { 62, 32, 501 }, { 63, 10, 503 }, { 10, 33, 502 }, { 200, 140, 502 } };
    for (const auto& c : cases)
    {
        owner.seen.clear();
        // A fast click: press and release before the message loop runs.
        lcd.mouseDown (mouseAt (lcd, c.x, c.y));
        lcd.mouseUp (mouseAt (lcd, c.x, c.y));
        // The wait's result is not asserted, so a timeout shows up as the comparison below failing
        // with fewer codes.
        testsupport::pumpUntil ([&] { return owner.seen.size() >= 2; });
        EXPECT_EQ (owner.seen, (std::vector<int> { c.code, 506 })) << c.x << "," << c.y;
    }
}

TEST (LCD_Comp, DrawsTheTileTheTextAndTheBlankTileForUnknownBytes)
{
    LCD_Comp lcd (LCD_Comp::programDisplay, 280, 150);
    lcd.showObject (7, 4, 2, "Tonewheel", "ORGAN", "Chn. 1", "Bank A");
    const auto organ = snapshot::write (lcd, "lcd_program");
    lcd.showObject (7, 0, 0, "Tonewheel", "", "Chn. 1", "Bank A");
    const auto blank = snapshot::write (lcd, "lcd_program_blank");
    lcd.showObject (7, 60, 9, "Tonewheel", "", "Chn. 1", "Bank A");
    const auto unknown = snapshot::write (lcd, "lcd_program_unknown");

    // The panel differs from the blank tile for a real category and equals it for bytes outside
    // the sheet.
    const auto panelDiffers = [] (const juce::Image& a, const juce::Image& b)
    {
        // Only the 212 x 103 panel from 34,23 is compared, so text drawn outside it may differ
        // between images.
        for (int y = 23; y < 23 + 103; ++y)
            for (int x = 34; x < 34 + 212; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (panelDiffers (organ, blank));
    EXPECT_FALSE (panelDiffers (unknown, blank));

    // The name is drawn bright inside the highlight bar.
    float brightest = 0.0f;
    // This samples the row at y 61, across x 84 to 153, which lies inside the highlight bar.
    for (int x = 34 + 50; x < 34 + 120; ++x)
        brightest = std::max (brightest, organ.getPixelAt (x, 23 + 38).getBrightness());
    EXPECT_GT (brightest, 0.7f);

    LCD_Comp multi (LCD_Comp::multiDisplay, 280, 150);
    multi.showObject (12, 0, 0, "Split Stage", "", "", "");
    snapshot::write (multi, "lcd_multi");
}
