/*
 * Unit tests for a tick box, a delay slider and the latency panel that wraps that slider. Each
 * test feeds mouse events or timer ticks straight into a widget. It then calls
 * dispatchPendingMessages so the widget's queued change broadcasts reach a ChangeRecorder at once.
 * Setters must stay silent, while user input sends a message per change.
 */
#include <gtest/gtest.h>

#include "MouseAt.h"

#include "KeyboardRig.h"
#include "Snapshot.h"
#include "ui/frame/Check_But.h"
#include "ui/frame/RateSlider.h"
#include "ui/setup/MIDI_Sync.h"
#include "support/TestSupport.h"


namespace
{
    // Counts each delivered change message and runs onChange during delivery, so a test can sample
    // the widget's state as it was when the message arrived.
    struct ChangeRecorder : juce::ChangeListener
    {
        std::function<void()> onChange;
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; if (onChange) onChange(); }
    };
}

TEST (CheckBox, PressTogglesAtOnceAndSettersStayQuiet)
{
    Check_But box;
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    ChangeRecorder changes;
    std::vector<bool> seen;
    changes.onChange = [&] { seen.push_back (box.isTicked()); };
    box.addChangeListener (&changes);

    // Two full clicks, dispatching between press and release. This shows the tick flips on the
    // press: the first click records true, the second false.
    for (int i = 0; i < 2; ++i)
    {
        box.mouseDown (mouseAt (box, 5, 5));
        EXPECT_TRUE (box.isPressed());
        box.dispatchPendingMessages();
        box.mouseUp (mouseAt (box, 5, 5));
        EXPECT_FALSE (box.isPressed());
    }
    EXPECT_EQ (seen, (std::vector<bool> { true, false }));
    EXPECT_FALSE (box.isTicked());

    // These setters send nothing, so the count stays at the two clicks; the last setter leaves the
    // box ticked.
    box.setTicked (true);
    box.setChecked (false);
    box.setChecked (true);
    box.dispatchPendingMessages();
    EXPECT_EQ (changes.count, 2);
    EXPECT_TRUE (box.isTicked());

    // Worked example: a top of 200, width 100 and font height 14 give bounds at x 20, y 200, 100
    // wide and 15 high.
    box.setup ("Clock ON/OFF", 200, 100, 14.0f);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (20, 200, 100, 15));
    EXPECT_EQ (box.getCaptionColour(), juce::Colours::white);
    EXPECT_EQ (box.getCaptionFontHeight(), 14.0f);
}

TEST (RateSlider, DragSetsWholeMillisecondsAndArrowsStepWhileHeld)
{
    RateSlider slider;
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 200, 18));
    ChangeRecorder changes;
    std::vector<int> values;
    changes.onChange = [&] { values.push_back (slider.getValue()); };
    slider.addChangeListener (&changes);
    auto deliver = [&] { slider.dispatchPendingMessages(); };

    // A press between the arrows does not move the value; a drag does, from the pointer.
    slider.mouseDown (mouseAt (slider, 100, 9));
    deliver();
    EXPECT_EQ (slider.getValue(), 0);
    struct Drag { int x, value; };
    // Travel runs from x 18 (0 ms) to x 182 (1000 ms), about 6.1 ms per pixel. So x 19 gives 6 and
    // x 100 gives 500; points outside clamp to 0 or 1000.
    for (auto d : { Drag { 100, 500 }, Drag { 18, 0 }, Drag { 182, 1000 }, Drag { 19, 6 }, Drag { 0, 0 }, Drag { 400, 1000 } })
    {
        slider.mouseDrag (mouseAt (slider, d.x, 9));
        deliver();
        EXPECT_EQ (slider.getValue(), d.value) << d.x;
    }
    slider.mouseDrag (mouseAt (slider, 100, 9));
    slider.mouseUp (mouseAt (slider, 100, 9));
    auto img = snapshot::write (slider, "rate_slider_500");
    // The travel above the value is blacked out: 18 + 82 onwards.
    EXPECT_EQ (snapshot::argb (img, 150, 3), 0xff000000u);
    EXPECT_NE (snapshot::argb (img, 99, 3), 0xff000000u);

    // Right arrow held: one step per tick, a message each, and at the top ticks keep reporting 1000.
    values.clear();
    slider.setValue (995);
    // x 190 lies past the travel's end at 182, on the right arrow.
    slider.mouseDown (mouseAt (slider, 190, 9));
    EXPECT_TRUE (slider.isRightArrowDown());
    for (int i = 0; i < 10; ++i)
    {
        slider.timerCallback();
        deliver();
    }
    slider.mouseUp (mouseAt (slider, 190, 9));
    EXPECT_EQ (values, (std::vector<int> { 996, 997, 998, 999, 1000, 1000, 1000, 1000, 1000, 1000 }));

    // After an arrow, a following drag moves nothing.
    slider.mouseDown (mouseAt (slider, 5, 9));
    // Left arrow at x 5: one tick steps 1000 down to 999, and the drags after it leave the value
    // there.
    slider.timerCallback();
    slider.mouseDrag (mouseAt (slider, 100, 9));
    slider.mouseUp (mouseAt (slider, 100, 9));
    slider.mouseDrag (mouseAt (slider, 30, 9));
    deliver();
    EXPECT_EQ (slider.getValue(), 999);

    // Quiet setter: clamped, no message.
    const int before = changes.count;
    slider.setValue (-5);
    EXPECT_EQ (slider.getValue(), 0);
    slider.setValue (5000);
    EXPECT_EQ (slider.getValue(), 1000);
    deliver();
    EXPECT_EQ (changes.count, before);
}

TEST (RateSlider, HeldArrowRepeatsOnTheMessageLoopsTimer)
{
    RateSlider slider;
    ChangeRecorder changes;
    slider.addChangeListener (&changes);
    slider.setValue (500);
    slider.mouseDown (mouseAt (slider, 5, 9));
    // Here the real message-loop timer drives the steps; nothing calls timerCallback by hand. The
    // wait ends after at least three steps down from 500.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return slider.getValue() <= 497; }));
    slider.mouseUp (mouseAt (slider, 5, 9));
    const int stopped = slider.getValue();
    // Pumping for 250 ms after the release shows the repeat timer has stopped.
    testsupport::pumpFor (250);
    EXPECT_EQ (slider.getValue(), stopped) << "the repeat ends with the release";
    EXPECT_GE (changes.count, 1);
}

TEST (LatencyPanel, ShowsTheRateAndTheDelayOfThatRate)
{
    struct Case { int rate; const char* name; std::vector<int> delays; int shown; };
    // The rate index picks both the label text and which delay is shown. An index with no entry in
    // the table, such as 3 in a two-entry table or -1, shows 0.
    for (const auto& c : { Case { 0, "44100 Hz", { 5, 6, 7, 8, 9, 10, 11 }, 5 },
                           Case { 5, "192000 Hz", { 5, 6, 7, 8, 9, 10, 11 }, 10 },
                           Case { 3, "96000 Hz", { 1, 2 }, 0 },       // a shorter table shows 0
                           Case { 6, "", { 5, 6, 7, 8, 9, 10, 11 }, 11 },
                           Case { -1, "", { 5 }, 0 } })
    {
        MIDI_Sync panel;
        panel.setValues (0, 0, c.rate, c.delays);
        EXPECT_EQ (panel.getSampleRateLabel().getText(), c.name) << c.rate;
        EXPECT_EQ (panel.getSlider().getValue(), c.shown) << c.rate;
        EXPECT_FALSE (panel.getBufferRangeLabel().isVisible());
    }
    // Range codes map to names: 401 gives SMALL, the unknown 404 an empty string.
    EXPECT_EQ (MIDI_Sync::getBufferRangeName (401), "SMALL");
    EXPECT_EQ (MIDI_Sync::getBufferRangeName (404), "");

    // A slider move changes only the delay of the panel's rate, then tells the owner.
    MIDI_Sync panel;
    panel.setValues (0, 0, 2, { 1, 2, 3, 4, 5, 6, 7 });
    ChangeRecorder changes;
    panel.addChangeListener (&changes);
    // The slider is dispatched first so that the panel has already stored 250 at index 2 and
    // queued its own message. The panel's dispatch then delivers that message.
    panel.getSlider().setValueAndNotify (250);
    panel.getSlider().dispatchPendingMessages();
    panel.dispatchPendingMessages();
    EXPECT_EQ (panel.getDelays(), (std::vector<int> { 1, 2, 250, 4, 5, 6, 7 }));
    EXPECT_EQ (changes.count, 1);
}
