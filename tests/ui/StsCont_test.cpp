/*
 * Tests StsCont by calling its mouse handlers directly with events from mouseAt and recording
 * every packed int64 it sends to its listeners. Recorder splits each event with PageEvent into a
 * kind and a value, and Control performs setup, adds the listener and then calls setValue, in that
 * order. The control only reports candidate values during a gesture; its shown value changes only
 * through setValue, which is why each gesture test ends by checking that getValue is unchanged.
 * Further tests cover mapping ranges to knob frames and slider offsets, empty ranges, a control
 * never set up, listener order, a repeated setup and a listener that deletes the control.
 */
#include <gtest/gtest.h>

#include "MouseAt.h"

#include "ui/frame/PageEvent.h"
#include "ui/frame/StsCont.h"

#include <vector>

namespace
{
    struct Report { int kind, value; };

    struct Recorder : StsContListener
    {
        std::vector<Report> reports;
        std::vector<int64_t> events;
        void stsContChanged (StsCont*, int64_t e) override
        {
            // The raw event is kept as well, so tests can also check the parts packed alongside
            // the kind and the value.
            reports.push_back ({ PageEvent::kindOf (e), PageEvent::valueOf (e) });
            events.push_back (e);
        }
    };


    struct Control
    {
        StsCont c { nullptr };
        Recorder rec;
        // The listener is added before setValue, and cases that expect no reports still pass, so
        // setValue sends nothing to listeners.
        Control (int style, int minimum, int maximum, int shown, const juce::String& label = {}, int w = 60, int h = 80)
        {
            c.setup (42, label, 0, 0, w, h, minimum, maximum, style);
            c.addListener (&rec);
            c.setValue (shown, juce::String (shown));
        }
        // The handlers are called directly, so no window or desktop peer is needed to drive the
        // control.
        void press (int x, int y)   { c.mouseDown (mouseAt (c, x, y)); }
        void drag (int x, int y)    { c.mouseDrag (mouseAt (c, x, y)); }
        void release (int x, int y) { c.mouseUp (mouseAt (c, x, y)); }
        void wheel (float dy)
        {
            // The fields are deltaX, deltaY and three flags, so only the vertical delta is set.
            juce::MouseWheelDetails d { 0.0f, dy, false, false, false };
            c.mouseWheelMove (mouseAt (c, 5, 5), d);
        }
    };

    // Each report whose kind differs from the expected one fails on its own; the values come back
    // in the order they were reported.
    std::vector<int> values (const Recorder& r, int kind)
    {
        std::vector<int> v;
        for (auto& rep : r.reports)
        {
            EXPECT_EQ (rep.kind, kind);
            v.push_back (rep.value);
        }
        return v;
    }
}

TEST (StsCont, DragsReportClampedCandidatesAndLeaveTheShownValue)
{
    struct Case { const char* what; int style, minimum, maximum, shown; const char* label; int pressX, pressY; std::vector<std::pair<int, int>> moves; std::vector<int> reported; };
    // Knob 0..127 moves one unit per pixel right or up: 60 + 10 + 4 = 74, and moving 5 right and 5
    // down lands back on 60 and stays silent. On 0..10 a step needs 15 pixels, so 14 pixels give
    // nothing and 30 + 15 give 3 steps, 5 → 8. A candidate past a limit is clamped and reported
    // again (127, 127), because silence depends on the shown value, not on the last report.
    const Case cases[] = {
        { "knob 0..127: 10 right, 4 up",               StsContStyle::knob, 0, 127, 60, "", 20, 20, { { 30, 16 } }, { 74 } },
        { "knob 0..10: steps need 15 pixels",          StsContStyle::knob, 0, 10, 5, "", 20, 20, { { 30, 16 } }, {} },
        { "knob 0..10: 30 right and 15 up",            StsContStyle::knob, 0, 10, 5, "", 20, 20, { { 50, 5 } }, { 8 } },
        { "knob: landing on the shown value is silent", StsContStyle::knob, 0, 127, 60, "", 20, 20, { { 25, 25 } }, {} },
        { "knob: beyond the maximum reports the limit", StsContStyle::knob, 0, 127, 120, "", 20, 20, { { 60, 20 }, { 80, 20 } }, { 127, 127 } },
        { "slider -96..24, no label: top and bottom",  StsContStyle::slider, -96, 24, 0, "", 5, 70, { { 5, 6 }, { 5, 144 }, { 5, 400 } }, { 24, -96, -96 } },
        { "slider -96..24 with label: 14 more",        StsContStyle::slider, -96, 24, 0, "Level", 5, 70, { { 5, 106 } }, { 24 - 87 + 14 } },
        { "drawbar 0..127: top of travel and below",   StsContStyle::drawbar, 0, 127, 64, "", 5, 50, { { 5, 20 }, { 5, 129 } }, { 127, 0 } },
        { "number box: dragging does nothing",         StsContStyle::numberBox, 0, 127, 5, "", 5, 5, { { 50, 50 } }, {} },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        Control ctl (k.style, k.minimum, k.maximum, k.shown, k.label, 60, 180);
        ctl.press (k.pressX, k.pressY);
        for (auto [mx, my] : k.moves)
            ctl.drag (mx, my);
        // The release goes to y 0, the top of a slider's travel, but each expected list holds
        // exactly one entry per move, so the release reports nothing.
        ctl.release (k.moves.empty() ? 0 : k.moves.back().first, 0);
        EXPECT_EQ (values (ctl.rec, StsCont::dragged), k.reported);
        EXPECT_EQ (ctl.c.getValue(), k.shown);
        EXPECT_FALSE (ctl.c.isDragging());
    }
}

TEST (StsCont, AcceptedLimitStopsFurtherReportsWhileDraggingPastIt)
{
    Control ctl (StsContStyle::knob, 0, 127, 120);
    ctl.press (20, 20);
    ctl.drag (40, 20);
    // getPendingValue gives the last candidate reported, 127 (120 + 20 clamped); once it is
    // accepted, every later clamped candidate equals the shown value and stays silent.
    ctl.c.setValue (ctl.c.getPendingValue(), "127");
    ctl.drag (50, 20);
    ctl.drag (70, 10);
    EXPECT_EQ (values (ctl.rec, StsCont::dragged), std::vector<int> { 127 });
}

TEST (StsCont, WheelStepsOneUnitWithinTheRange)
{
    struct Case { int shown; float delta; std::vector<int> reported; };
    // Each wheel event moves one unit whatever its size (0.1 still gives 1), never past either
    // end, and a zero vertical delta does nothing.
    const Case cases[] = {
        { 127, 1.0f, {} },          // at the maximum, up
        { 127, -1.0f, { 126 } },    // down from the maximum
        { 0, -0.2f, {} },           // at the minimum, down
        { 0, 0.1f, { 1 } },
        { 64, 0.0f, {} },           // a sideways scroll
    };
    for (int style : { StsContStyle::knob, StsContStyle::numberBox, StsContStyle::selectorBox, StsContStyle::twoStateSwitch })
        for (const auto& k : cases)
        {
            SCOPED_TRACE (testing::Message() << "style " << style << " at " << k.shown << " delta " << k.delta);
            Control ctl (style, 0, 127, k.shown);
            ctl.wheel (k.delta);
            EXPECT_EQ (values (ctl.rec, StsCont::stepped), k.reported);
            EXPECT_EQ (ctl.c.getValue(), k.shown);
        }
}

TEST (StsCont, TogglesReportTheOtherValueOnThePressWhereTheLookIsHit)
{
    struct Case { const char* what; int style, minimum, maximum, shown, width, pressX; std::vector<int> reported; };
    // A text toggle at its minimum reports its maximum; otherwise it reports its minimum (3 in
    // 2..5 gives 2). The LED hit zones are x up to 24 for the 30-wide right LED, and x 11 to 29
    // for the 40-wide lower LED.
    const Case cases[] = {
        { "text toggle 0..1 at 0",          StsContStyle::textToggle, 0, 1, 0, 52, 10, { 1 } },
        { "text toggle 2..5 at 2",          StsContStyle::textToggle, 2, 5, 2, 52, 10, { 5 } },
        { "text toggle 2..5 at 3",          StsContStyle::textToggle, 2, 5, 3, 52, 10, { 2 } },
        { "text toggle 0..127 at 127",      StsContStyle::textToggle, 0, 127, 127, 52, 10, { 0 } },
        { "LED right: on the LED",          StsContStyle::ledRight, 0, 1, 0, 30, 24, { 1 } },
        { "LED right: beside it",           StsContStyle::ledRight, 0, 1, 0, 30, 25, {} },
        { "LED below 40 wide: x 11",        StsContStyle::ledBelow, 0, 1, 1, 40, 11, { 0 } },
        { "LED below 40 wide: x 10",        StsContStyle::ledBelow, 0, 1, 1, 40, 10, {} },
        { "LED below 40 wide: x 29",        StsContStyle::ledBelow, 0, 1, 0, 40, 29, { 1 } },
        { "LED below 40 wide: x 30",        StsContStyle::ledBelow, 0, 1, 0, 40, 30, {} },
        { "LED at 1 of 0..127 goes to 0",   StsContStyle::ledRight, 0, 127, 1, 30, 3, { 0 } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        Control ctl (k.style, k.minimum, k.maximum, k.shown, {}, k.width, 30);
        ctl.press (k.pressX, 5);
        EXPECT_EQ (values (ctl.rec, StsCont::toggled), k.reported);
        // The pressed look is shown only when the press hit and produced a report.
        EXPECT_EQ (ctl.c.isPressed(), ! k.reported.empty());
        ctl.release (k.pressX, 5);
        EXPECT_FALSE (ctl.c.isPressed());
        EXPECT_EQ (ctl.c.getValue(), k.shown);
    }
}

TEST (StsCont, SwitchCyclesOnReleaseAndLooksPressedOnlyWhileHeld)
{
    struct Case { int shown; int reported; };
    // Range 0..2 cycles 0 → 1 → 2 → 0, and the report comes only on release.
    for (auto k : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 0 } })
    {
        Control ctl (StsContStyle::twoStateSwitch, 0, 2, k.shown, {}, 34, 11);
        EXPECT_EQ (ctl.c.labelColour.getARGB(), 0xff555555u);
        EXPECT_EQ (ctl.c.valueColour.getARGB(), 0xff6e6e6eu);
        EXPECT_FALSE (ctl.c.isPressed());
        ctl.press (5, 5);
        EXPECT_TRUE (ctl.c.isPressed());
        EXPECT_TRUE (ctl.rec.reports.empty());
        ctl.release (200, 200);   // reported wherever released
        EXPECT_FALSE (ctl.c.isPressed());
        EXPECT_EQ (values (ctl.rec, StsCont::stepped), std::vector<int> { k.reported });
    }
}

TEST (StsCont, SelectorBoxReportsOnlyAPressBelowTenReleasedBelowThirteen)
{
    struct Case { int pressY, releaseY; bool reported; };
    // A report needs a press below y 10 and a release below y 13; press 30 and release 60 also
    // report. The value reported is the shown value, 17.
    for (auto k : { Case { 11, 14, true }, Case { 10, 14, false }, Case { 11, 13, false }, Case { 30, 60, true } })
    {
        SCOPED_TRACE (testing::Message() << k.pressY << " -> " << k.releaseY);
        Control ctl (StsContStyle::selectorBox, 0, 8192, 17, "Insert", 140, 36);
        EXPECT_EQ (ctl.c.valueColour.getARGB(), 0xfffcfcfcu);
        ctl.press (50, k.pressY);
        ctl.release (50, k.releaseY);
        EXPECT_EQ (values (ctl.rec, StsCont::selectorClicked), k.reported ? std::vector<int> { 17 } : std::vector<int> {});
        EXPECT_FALSE (ctl.c.isPressed());
    }
}

TEST (StsCont, KnobFramesAndSliderOffsetsSpanTheRange)
{
    struct Frame { int v, minimum, maximum, frame; };
    // Frames run from 0 to 54 and 94 of 100 already gives the last one; -64..64 maps the same way,
    // with 0 giving frame 28.
    const Frame frames[] = {
        { 0, 0, 100, 0 }, { 50, 0, 100, 28 }, { 94, 0, 100, 54 }, { 100, 0, 100, 54 }, { 93, 0, 100, 53 },
        { 0, -64, 64, 28 }, { -64, -64, 64, 0 }, { 64, -64, 64, 54 },
        { 0, 0, 0, 0 }, { 5, 5, 5, 0 },      // an empty range shows the first frame
    };
    for (const auto& f : frames)
    {
        SCOPED_TRACE (testing::Message() << f.v << " in " << f.minimum << ".." << f.maximum);
        Control ctl (StsContStyle::knob, f.minimum, f.maximum, f.v);
        EXPECT_EQ (ctl.c.getKnobFrame(), f.frame);
        EXPECT_EQ (StsCont::knobFrameFor (f.v, f.minimum, f.maximum), f.frame);
    }

    struct Offset { int v, minimum, maximum, offset; };
    // The thumb moves 137 pixels, from offset 1 at the maximum to 138 at the minimum; -36 is
    // halfway through -96..24 and gives 69.
    const Offset offsets[] = {
        { 24, -96, 24, 1 }, { -96, -96, 24, 138 }, { -36, -96, 24, 69 },
        { 127, 0, 127, 1 }, { 0, 0, 127, 138 }, { 0, 0, 10, 138 },
        { 0, 0, 0, 138 },                    // an empty range sits at the bottom
    };
    for (const auto& o : offsets)
    {
        SCOPED_TRACE (testing::Message() << o.v << " in " << o.minimum << ".." << o.maximum);
        Control ctl (StsContStyle::slider, o.minimum, o.maximum, o.v);
        EXPECT_EQ (ctl.c.getThumbOffset(), o.offset);
    }
    // The step is fractional for ranges under 137, not zero.
    Control small (StsContStyle::slider, 0, 10, 0);
    // 10 / 137 is about 0.073 units per pixel; this checks it is not rounded down to zero.
    EXPECT_NEAR (small.c.getValueStep(), 10.0f / 137.0f, 1e-6f);
}

TEST (StsCont, EmptyRangeControlsTakeGesturesWithoutFault)
{
    for (int style : { StsContStyle::knob, StsContStyle::slider, StsContStyle::drawbar })
    {
        // In a 0..0 range setValue (7) is clamped to 0, and no gesture finds another value to
        // report.
        Control ctl (style, 0, 0, 7);
        EXPECT_EQ (ctl.c.getValue(), 0);
        ctl.press (10, 10);
        ctl.drag (40, 100);
        ctl.release (40, 100);
        ctl.wheel (1.0f);
        EXPECT_TRUE (ctl.rec.reports.empty());
        juce::Image img (juce::Image::ARGB, 60, 180, true);
        juce::Graphics g (img);
        ctl.c.paintEntireComponent (g, false);
    }
}

TEST (StsCont, AControlNeverSetUpTakesAValueAndPaints)
{
    StsCont c (nullptr);
    // Before setup the value is -9, and setValue (5) then yields 0 rather than 5.
    EXPECT_EQ (c.getValue(), -9);
    c.setValue (5, "5");
    EXPECT_EQ (c.getValue(), 0);
    c.setSize (40, 40);
    juce::Image img (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, false);
}

TEST (StsCont, EventsCarryIdentityAndReachListenersNewestFirst)
{
    Control ctl (StsContStyle::knob, -64, 64, 0);
    Recorder second;
    ctl.c.addListener (&second);
    // A second add of the same listener is ignored, so rec records only one event below.
    ctl.c.addListener (&ctl.rec);   // already present: not added again
    std::vector<int> order;
    struct Tag : StsContListener
    {
        std::vector<int>* order; int id;
        Tag (std::vector<int>* o, int i) : order (o), id (i) {}
        void stsContChanged (StsCont*, int64_t) override { order->push_back (id); }
    } a (&order, 1), b (&order, 2);
    ctl.c.addListener (&a);
    ctl.c.addListener (&b);
    ctl.c.parameterIndex = 300;
    ctl.c.objectType = 15;
    ctl.c.channel = 5;
    // One step down from 0 in -64..64 reports -1, packed with the parameter index, object type and
    // channel set just above.
    ctl.wheel (-1.0f);
    ASSERT_EQ (ctl.rec.events.size(), 1u);
    EXPECT_EQ (ctl.rec.events[0], PageEvent::make (7, 300, 15, 5, -1));
    EXPECT_EQ (PageEvent::valueOf (ctl.rec.events[0]), -1);
    EXPECT_EQ (second.events, ctl.rec.events);
    // b was added last and is called first.
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    // Hover reports only when asked for.
    ctl.c.mouseEnter (mouseAt (ctl.c, 1, 1));
    ctl.c.hoverReports = true;
    ctl.c.mouseEnter (mouseAt (ctl.c, 1, 1));
    ctl.c.mouseExit (mouseAt (ctl.c, 1, 1));
    ASSERT_EQ (ctl.rec.reports.size(), 3u);
    EXPECT_EQ (ctl.rec.reports[1].kind, StsCont::entered);
    EXPECT_EQ (ctl.rec.reports[2].kind, StsCont::left);
}

TEST (StsCont, SetupAgainTakesTheNewStylesLookAndKeepsTheOwnersFields)
{
    Control ctl (StsContStyle::knob, 0, 127, 64, "Cutoff");
    ctl.c.objectType = 17;
    ctl.c.channel = 3;
    ctl.c.knobLit = true;
    ctl.c.setup (9, "", 0, 0, 34, 11, 0, 2, StsContStyle::twoStateSwitch);
    // Setting up again resets the value (to -1 here) and loads the style's image and colours,
    // while objectType, channel and knobLit stay as the owner set them.
    EXPECT_EQ (ctl.c.getValue(), -1);
    EXPECT_EQ (ctl.c.labelColour.getARGB(), 0xff555555u);
    EXPECT_TRUE (ctl.c.images[0].isValid());
    EXPECT_EQ (ctl.c.images[0].getWidth(), 34);
    EXPECT_EQ (ctl.c.objectType, 17);
    EXPECT_EQ (ctl.c.channel, 3);
    EXPECT_TRUE (ctl.c.knobLit);
    ctl.c.setup (9, "Pan", 0, 0, 60, 80, -64, 64, StsContStyle::knob);
    EXPECT_EQ (ctl.c.labelColour.getARGB(), 0xddffffffu);
    // The knob style leaves images[0] empty, and the first wheel step after this setup reports
    // -64.
    EXPECT_FALSE (ctl.c.images[0].isValid());
    ctl.wheel (1.0f);
    EXPECT_EQ (values (ctl.rec, StsCont::stepped), std::vector<int> { -64 });
}

TEST (StsCont, AListenerMayDeleteTheControlItIsToldAbout)
{
    struct Deleter : StsContListener
    {
        std::unique_ptr<StsCont> owned;
        int calls = 0;
        void stsContChanged (StsCont*, int64_t) override { ++calls; owned.reset(); }
    };
    for (int style : { StsContStyle::textToggle, StsContStyle::ledRight, StsContStyle::twoStateSwitch, StsContStyle::selectorBox })
    {
        Deleter d;
        d.owned = std::make_unique<StsCont> (nullptr);
        auto* c = d.owned.get();
        c->setup (1, "", 0, 0, 40, 30, 0, 1, style);
        c->addListener (&d);
        c->setValue (0, "0");
        c->mouseDown (mouseAt (*c, 5, 20));
        // The text toggle and the LED report on press, so the listener has already deleted the
        // control; the switch and the selector report only on release, so mouseUp runs only if the
        // control still exists.
        if (d.owned != nullptr)
            c->mouseUp (mouseAt (*c, 5, 20));
        EXPECT_EQ (d.calls, 1) << style;
        EXPECT_EQ (d.owned, nullptr) << style;
    }
}
