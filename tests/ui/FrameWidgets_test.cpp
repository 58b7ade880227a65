/*
 * Tests the frame's widgets one at a time, without a processor. Synthetic mouse events from
 * mouseAt go straight to each widget's handlers. Pixel checks read images rendered through
 * snapshot. StsBut is tested for listener order, press look, placement, removal during
 * notification and its four drawn states. PageEvent is tested for its packed layout, AppBar for
 * the ids it reports, AppFoot for status text placement and clipping, WinMovCan for its close
 * zone, and FeelAndLook for its background fill.
 */
#include <gtest/gtest.h>

#include "MouseAt.h"

#include "Snapshot.h"
#include "support/TestSupport.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/AppFoot.h"
#include "ui/frame/FeelAndLook.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/WinMovCan.h"

namespace
{
    // Each click appends (name, id) to a shared vector, so the order of entries across several
    // recorders shows the order of the calls.
    struct Recorder : stsbutListener
    {
        // Not owned: the vector must outlive the recorder.
        std::vector<std::pair<std::string, int>>* calls;
        std::string name;
        Recorder (std::vector<std::pair<std::string, int>>* c, std::string n) : calls (c), name (std::move (n)) {}
        void stsbutClicked (StsBut*, int id) override { calls->push_back ({ name, id }); }
    };

}

TEST (StsBut, ListenersAreCalledNewestFirstAndOnceEach)
{
    std::vector<std::pair<std::string, int>> calls;
    Recorder a (&calls, "A"), b (&calls, "B");
    StsBut button ("OK", 1111, false, 12.0f, 20);
    button.addListener (&a);
    button.addListener (&b);
    // a is added a second time, yet the expected list has a only once per press.
    button.addListener (&a);

    button.mouseDown (mouseAt (button, 5, 5));
    // A right-button press notifies the listeners too.
    button.mouseDown (mouseAt (button, 5, 5, juce::ModifierKeys::rightButtonModifier));

    // Per press, b (added last) comes before a.
    const std::vector<std::pair<std::string, int>> expected { { "B", 1111 }, { "A", 1111 }, { "B", 1111 }, { "A", 1111 } };
    EXPECT_EQ (calls, expected);
}

TEST (StsBut, PressLookFollowsTheMouseUnlessSuppressed)
{
    // The third constructor argument true suppresses the press look, so after mouseDown only
    // normal reports pressed.
    StsBut normal ("1", 1, false, 12.0f, 20), tab ("MIXER", 816, true, 12.0f, 20);
    for (auto* b : { &normal, &tab })
    {
        b->mouseDown (mouseAt (*b, 5, 5));
        EXPECT_EQ (b->isPressed(), b == &normal);
        // At (500, 500) the release is outside the 20-high button, yet it still clears the press
        // look.
        b->mouseUp (mouseAt (*b, 500, 500));   // released outside
        EXPECT_FALSE (b->isPressed());
    }
}

TEST (StsBut, PlacementIsRememberedAndMovesAccumulate)
{
    StsBut b ("x", 0, false, 12.0f, 20);
    b.setButtonBounds (10, 20, 60, 30);
    b.moveBy (5, -3);
    b.moveBy (5, -3);
    // Starting from (10, 20), two moves of (5, -3) give (20, 14), and the size stays 60 x 30.
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (20, 14, 60, 30));
    b.homeX = 1; b.homeY = 2;
    // The button goes back to the home fields as set, (1, 2), and not to its first placement.
    b.restoreHomePosition();
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (1, 2, 60, 30));
    // setPosition moves the button and keeps its 60 x 30 size.
    b.setPosition (7, 8);
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (7, 8, 60, 30));
}

TEST (StsBut, ListenerThatDeletesTheButtonStopsTheWalk)
{
    // A close button whose listener destroys the button's owner: the walk must end there.
    struct Deleter : stsbutListener
    {
        std::unique_ptr<StsBut>* owner;
        // Resetting the owner destroys the button while it is still calling its listeners.
        void stsbutClicked (StsBut*, int) override { owner->reset(); }
    };
    std::vector<std::pair<std::string, int>> calls;
    Recorder earlier (&calls, "earlier");
    auto button = std::make_unique<StsBut> ("CLOSE", 1111, true, 12.0f, 20);
    Deleter deleter;
    deleter.owner = &button;
    button->addListener (&earlier);
    // Listeners are called newest first, so deleter runs before earlier, and earlier must not run
    // on the destroyed button.
    button->addListener (&deleter);

    button->notifyListeners();
    EXPECT_EQ (button, nullptr);
    // An empty list shows earlier was never called.
    EXPECT_TRUE (calls.empty());
}

TEST (StsBut, FourStatesDrawTheirOutlineAndCaptionColours)
{
    // Idle, pressed, lit, lit and pressed, side by side.
    struct Row : juce::Component
    {
        std::vector<std::unique_ptr<StsBut>> buttons;
        Row()
        {
            const char* names[] = { "IDLE", "PRESSED", "LIT", "LIT+PRESS" };
            for (int i = 0; i < 4; ++i)
            {
                buttons.push_back (std::make_unique<StsBut> (names[i], i, false, 12.0f, 20));
                addAndMakeVisible (*buttons.back());
                // Buttons sit 100 apart: button i's left edge is 10 + 100 i, at y 10, 90 x 33.
                buttons.back()->setButtonBounds (10 + i * 100, 10, 90, 33);
            }
            setSize (420, 53);
        }
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff191919));
            for (auto& b : buttons)
                b->drawShadow (g, 0, 0, 2.0f, 3.0f);
        }
    } row;

    // Buttons 1 and 3 are pressed and buttons 2 and 3 are lit, which gives idle, pressed, lit, and
    // lit and pressed.
    for (int i : { 1, 3 })
        row.buttons[(size_t) i]->mouseDown (mouseAt (*row.buttons[(size_t) i], 5, 5));
    row.buttons[2]->setSelected (true);
    row.buttons[3]->setSelected (true);

    const auto img = snapshot::write (row, "stsbut_states");

    // The body spans y 16..36 (33 high, body 20); the left outline covers pixel columns 1 and 2 of
    // each button, and the pressed look's dark line lies over their middle, half on each.
    const int midY = 10 + 16;
    // A pressed idle button keeps the idle outline; a lit button that is pressed has its own
    // outline colour.
    const juce::uint32 outline[] = { StsBut::outlineIdle, StsBut::outlineIdle, StsBut::outlineLit, StsBut::outlineLitPressed };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        // For button 2, x = 10 + 200 + 1 = 211, so columns 211 and 212 are checked.
        const int x = 10 + i * 100 + 1;
        const bool pressed = i == 1 || i == 3;
        // The pressed look's expected colour is the halfway mix of the outline and the press line;
        // a tolerance of 2 allows for rounding.
        const auto expected = pressed ? juce::Colour (outline[i]).interpolatedWith (juce::Colour (StsBut::pressLine), 0.5f)
                                      : juce::Colour (outline[i]);
        for (int dx : { 0, 1 })
        {
            const auto c = img.getPixelAt (x + dx, midY);
            EXPECT_NEAR (c.getRed(), expected.getRed(), 2);
            EXPECT_NEAR (c.getGreen(), expected.getGreen(), 2);
            EXPECT_NEAR (c.getBlue(), expected.getBlue(), 2);
        }
        // Five pixels in from the left edge is plain body.
        EXPECT_EQ (snapshot::argb (img, x + 5, midY), StsBut::bodyColour);
    }

    // Caption colour: the brightest pixel within each caption box.
    for (int i = 0; i < 4; ++i)
    {
        juce::uint32 best = 0;
        // bestSum starts at -1, so the first pixel is always taken even if it is black.
        int bestSum = -1;
        // The caption box spans rows 26..35 and columns from the left edge + 8 to + 81.
        for (int y = 10 + 16; y < 10 + 36; ++y)
            for (int x = 10 + i * 100 + 8; x < 10 + i * 100 + 82; ++x)
            {
                const auto c = img.getPixelAt (x, y);
                const int sum = c.getRed() + c.getGreen() + c.getBlue();
                if (sum > bestSum) { bestSum = sum; best = c.getARGB(); }
            }
        // Pressing does not change the caption colour: only lit buttons 2 and 3 use captionLit.
        EXPECT_EQ (best, i >= 2 ? StsBut::captionLit : StsBut::captionIdle) << i;
    }

    // Selecting an already lit button changes nothing.
    row.buttons[2]->setSelected (true);
    EXPECT_TRUE (row.buttons[2]->isSelected());
}

TEST (PageEvent, FieldsRoundTripAndSpillAsTheReceiversExpect)
{
    // raw is the packed 64-bit word expected from make, and readValue is what valueOf gives back.
    struct Case { int kind, argument, type, channel, value; int64_t raw; int readValue; };
    // First case: kind 7 is 0x0007, argument 11 is 0x000B, type 11 shifted by 4 with channel 3 is
    // 0x00B3, and value 250 is 0x00FA. In the second case, -1 is stored as 0xFFFF and read back as
    // -1.
    const Case cases[] = {
        { 7, 11, 11, 3, 250, 0x0007000B00B300FALL, 250 },
        { 14, 114, 114, 0, -1, 0x000E007207200000LL + 0xFFFF, -1 },
        { 12, 0, 11, 15, 0, 0x000C000000BF0000LL, 0 },
    };
    for (const auto& c : cases)
    {
        const auto e = PageEvent::make (c.kind, c.argument, c.type, c.channel, c.value);
        EXPECT_EQ (e, c.raw);
        EXPECT_EQ (PageEvent::kindOf (e), c.kind);
        EXPECT_EQ (PageEvent::argumentOf (e), c.argument);
        EXPECT_EQ (PageEvent::objectTypeOf (e), c.type);
        EXPECT_EQ (PageEvent::channelOf (e), c.channel);
        EXPECT_EQ (PageEvent::valueOf (e), c.readValue);
    }

    // An object type of 2048 or more makes the word negative: it borrows from argument and kind.
    const auto spill = PageEvent::make (7, 5, 2048, 0, 0);
    EXPECT_EQ (PageEvent::argumentOf (spill), 4);
    EXPECT_EQ (PageEvent::objectTypeOf (spill), 2048);
}

TEST (AppBar, TabsReportTheirIdOnEveryPressAndTheMenuReports128)
{
    AppBar bar;
    std::vector<int> reports;
    struct L : juce::ChangeListener
    {
        AppBar& bar; std::vector<int>& out;
        L (AppBar& b, std::vector<int>& o) : bar (b), out (o) {}
        // The listener reads bar.command when the change message is delivered, so it records the
        // command current at delivery.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { out.push_back (bar.command); }
    } listener (bar, reports);
    bar.addChangeListener (&listener);

    auto* mixer = bar.getTab (bar.mixerTab);
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->getButtonId(), 816);
    // The mixer tab sits at (252, 12) with the StsBut tab size of 90 x 33.
    EXPECT_EQ (mixer->getBounds(), juce::Rectangle<int> (252, 12, 90, 33));

    // Each report is a change message: delivered before the next click, so that none coalesce.
    mixer->mouseDown (mouseAt (*mixer, 5, 5));
    ASSERT_TRUE (testsupport::pumpUntilIdle());
    mixer->mouseDown (mouseAt (*mixer, 5, 5));
    ASSERT_TRUE (testsupport::pumpUntilIdle());
    // The menu button reports on mouseUp, while the tabs report on mouseDown.
    bar.getMenuButton()->mouseUp (mouseAt (*bar.getMenuButton(), 5, 5));
    ASSERT_TRUE (testsupport::pumpUntilIdle());

    EXPECT_EQ (reports, (std::vector<int> { 816, 816, 128 }));

    // Every tab with its caption and id, in array order.
    const std::pair<const char*, int> tabs[] = { { "PROGRAM", 301 }, { "MULTI", 302 }, { "MIDI", 77 }, { "KEYS", 967 },
                                                 { "MIXER", 816 }, { "CONTROLS", 817 }, { "ABOUT", 888 } };
    // Index i of getTab matches the order of the array.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (bar.getTab (i)->getCaption(), juce::String (tabs[i].first));
        EXPECT_EQ (bar.getTab (i)->getButtonId(), tabs[i].second);
    }
    // listener is destroyed before bar, so it is removed first; otherwise bar would keep a pointer
    // to a destroyed listener.
    bar.removeChangeListener (&listener);
}

TEST (AppFoot, StatusTextIsDrawnWhiteAtTheLeftAndCutWithoutEllipsis)
{
    struct Holder : juce::Component
    {
        AppFoot foot;
        // The holder paints 0xff191919 behind the footer, so any other colour is the footer's ink.
        Holder() { addAndMakeVisible (foot); foot.setBounds (0, 0, 996, 20); setSize (996, 20); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff191919)); }
    } holder;

    auto empty = holder.createComponentSnapshot (holder.getLocalBounds());
    // With no status text the footer draws nothing: every third column of the first 600 shows the
    // holder's background.
    for (int x = 0; x < 600; x += 3)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ (snapshot::argb (empty, x, y), 0xff191919u);

    holder.foot.setStatusText ("OFF-LINE");
    auto img = snapshot::write (holder, "footer_offline");
    // The bounds start out of range, so they stay that way if no pixel is pure white.
    int whiteLeft = 1000, whiteTop = 1000, whiteBottom = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (snapshot::argb (img, x, y) == 0xffffffffu)
            {
                whiteLeft = std::min (whiteLeft, x);
                whiteTop = std::min (whiteTop, y);
                whiteBottom = std::max (whiteBottom, y);
            }
    // The text starts between x 10 and 14 and lies within rows 3..16.
    EXPECT_GE (whiteLeft, 10);
    EXPECT_LE (whiteLeft, 14);
    EXPECT_GE (whiteTop, 3);
    EXPECT_LE (whiteBottom, 16);

    // Too long for the box: cut at x 510, with nothing drawn beyond.
    holder.foot.setStatusText (juce::String::repeatedString ("W", 200));
    img = holder.createComponentSnapshot (holder.getLocalBounds());
    bool inked = false;
    for (int y = 0; y < 20; ++y)
    {
        // Columns 510 and 511 are left unchecked; from 512 on, only background is allowed.
        for (int x = 512; x < 996; ++x)
            ASSERT_EQ (snapshot::argb (img, x, y), 0xff191919u) << x << "," << y;
        // Ink between 480 and 509 shows that the text runs up to the cut.
        for (int x = 480; x < 510; ++x)
            inked = inked || snapshot::argb (img, x, y) != 0xff191919u;
    }
    EXPECT_TRUE (inked);
}

TEST (WinMovCan, ReleaseAnywhereAfterAPressReportsTheCloseZone)
{
    // Each listener records every zone it is told about.
    struct L : winToolListener { std::vector<int> zones; void winToolClicked (int z) override { zones.push_back (z); } } a, b;
    WinMovCan strip (1);
    strip.setSize (17, 30);
    strip.addListener (&a);
    // a is added twice but gets one report.
    strip.addListener (&a);
    strip.addListener (&b);
    strip.mouseDown (mouseAt (strip, 3, 3));
    // The release at (400, 300) is well outside the 17 x 30 strip, yet it still reports the zone
    // from the press at (3, 3).
    strip.mouseUp (mouseAt (strip, 400, 300));
    EXPECT_EQ (a.zones, std::vector<int> { 122 });
    EXPECT_EQ (b.zones, std::vector<int> { 122 });
    // After the release, pressZone still holds the zone of the press.
    EXPECT_EQ (strip.pressZone, 122);
}

TEST (FeelAndLookBackground, BackgroundFillsItsBandWithTextureAndBorderAndLoadsThePanelSetOnce)
{
    FeelAndLook skin;
    // Nothing is loaded until the first drawBackground.
    EXPECT_FALSE (skin.isPanelSetLoaded());
    for (int h : { 64, 420 })
    {
        juce::Image img (juce::Image::ARGB, 1028, h, true);
        {
            juce::Graphics g (img);
            skin.drawBackground (g, 0, 0, 1028, h, 0xff000000);
        }
        // Checked after each of the two heights, so the panel set stays loaded once drawn.
        EXPECT_TRUE (skin.isPanelSetLoaded());
        // Opaque everywhere; the brushed middle is dark grey metal.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < 1028; x += 11)
                ASSERT_EQ (img.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
        const auto mid = img.getPixelAt (514, h / 2);
        // The brightness at the centre must lie between 0.05 and 0.4, neither black nor light.
        EXPECT_GT (mid.getBrightness(), 0.05f);
        EXPECT_LT (mid.getBrightness(), 0.4f);
    }
}
