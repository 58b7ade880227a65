/*
 * Tests for NameSlot and StsLabel that call their mouse handlers directly with events from
 * mouseAt, then check the name split, the queued click events, the change messages sent and the
 * painted pixels. Counter counts change messages, and dispatchPendingMessages delivers them at
 * once, so each test can count them right after acting.
 */
#include <gtest/gtest.h>

#include "MouseAt.h"

#include "ui/frame/NameSlot.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsLabel.h"

namespace
{

    // Counts the change messages delivered, so a test can tell whether an action sent one and how
    // many it sent.
    struct Counter : juce::ChangeListener
    {
        int calls = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    };

    // Pads a name with trailing blanks to 20 characters; the cases expect the same lines with and
    // without this padding.
    juce::String padded (const juce::String& s) { return s.paddedRight (' ', 20); }
}

TEST (NameSlot, SplitNameBreaksAfterTheFirstLongWordAndKeepsTheWholeName)
{
    struct Case { juce::String name, line1, line2; };
    const Case cases[] = {
        { "Grand Piano", "Grand", "Piano" },
        { "Standard Grand", "Standard", "Grand" },
        { padded ("Standard Grand"), "Standard", "Grand" },
        { "Standard Grand Piano", "Standard", "Grand Piano" },        // 20 characters, no padding
        { padded ("EP 1 Tine Piano"), "EP 1", "Tine Piano" },         // short first word joins the next
        { padded ("Piano 1"), "Piano", "1" },
        { padded ("Organ"), "Organ", "" },
        { "Organ", "Organ", "" },
        { "Clavinet1", "Clavinet1", "" },                             // nine characters: one line
        { "Harpsichord1", "Harpsichord1", "" },                       // no blank
        { "Pad Choir", "Pad Choir", "" },
        { "EP Suitcase", "EP", "Suitcase" },                          // short word, no second blank
        { "", "", "" },
    };
    // A new large plate already holds a split name before any splitName call.
    NameSlot plate (NameSlot::largePlate, 0);
    EXPECT_EQ (plate.nameLine1, "Standard");
    EXPECT_EQ (plate.nameLine2, "Grand");
    for (const auto& k : cases)
    {
        SCOPED_TRACE (("\"" + k.name + "\"").toStdString());
        plate.splitName (k.name);
        EXPECT_EQ (plate.nameLine1, k.line1);
        EXPECT_EQ (plate.nameLine2, k.line2);
    }
}

TEST (NameSlot, ReleaseQueuesAClickOfTheChannelWhereverItHappens)
{
    NameSlot plate (NameSlot::largePlate, 5);
    plate.setBounds (0, 0, 58, 44);
    Counter counter;
    plate.addChangeListener (&counter);
    plate.mouseDown (mouseAt (plate, 10, 10));
    EXPECT_TRUE (plate.isPressed());
    EXPECT_TRUE (plate.getPendingEvents().empty());
    // A release at (300, -40), far outside the 58 by 44 bounds, still queues a click.
    plate.mouseUp (mouseAt (plate, 300, -40));   // dragged off the plate
    EXPECT_FALSE (plate.isPressed());
    plate.mouseDown (mouseAt (plate, 10, 10));
    plate.mouseUp (mouseAt (plate, 10, 10));
    // Both presses on the plate of channel 5 queue this same value: 12 in bits 48 and up, 181 in
    // bits 16 and up.
    const int64_t click = (int64_t (12) << 48) | (int64_t (181) << 16);
    EXPECT_EQ (plate.getPendingEvents(), (std::vector<int64_t> { click, click }));
    plate.dispatchPendingMessages();
    // Two queued clicks give one change message, and takePendingEvents hands over both and empties
    // the queue.
    EXPECT_EQ (counter.calls, 1);   // two clicks, one change message
    EXPECT_EQ (plate.takePendingEvents().size(), 2u);
    EXPECT_TRUE (plate.getPendingEvents().empty());
    plate.removeChangeListener (&counter);
}

TEST (StsLabel, OnlyAPressStrictlyInsideSendsAChangeMessage)
{
    StsLabel label;
    label.setFontSpec ("------", "Arial", 12.0f, juce::Colour (0xffffffff));
    label.setBounds (0, 0, 80, 14);
    struct Case { int x, y; bool sends; };
    // For the 80 by 14 label, x 0 and y 0 send nothing while x 79 and y 13 send, so a press on the
    // last pixel counts but one on the first does not.
    for (auto k : { Case { 0, 5, false }, Case { 1, 5, true }, Case { 79, 5, true }, Case { 80, 5, false },
                    Case { 40, 0, false }, Case { 40, 13, true }, Case { 40, 14, false } })
    {
        SCOPED_TRACE (testing::Message() << k.x << "," << k.y);
        // A new Counter for each case keeps earlier presses out of the count.
        Counter counter;
        label.addChangeListener (&counter);
        label.mouseDown (mouseAt (label, k.x, k.y));
        label.dispatchPendingMessages();
        EXPECT_EQ (counter.calls, k.sends ? 1 : 0);
        label.removeChangeListener (&counter);
    }
}

TEST (StsLabel, BoxedLabelFillsOutlinesAndCentresItsText)
{
    StsLabel label;
    label.setFontSpec ("120 ms", "Arial", 12.0f, juce::Colour (0xffffffff));
    label.setBoxColours();
    label.setBounds (0, 0, 80, 14);
    juce::Image img (juce::Image::ARGB, 80, 14, true);
    {
        juce::Graphics g (img);
        label.paintEntireComponent (g, false);
    }
    // The corner pixels take the outline colour and points just inside the ends take the fill.
    EXPECT_EQ (img.getPixelAt (0, 0).getARGB(), 0xff575757u);
    EXPECT_EQ (img.getPixelAt (79, 13).getARGB(), 0xff575757u);
    EXPECT_EQ (img.getPixelAt (3, 7).getARGB(), 0xff282828u);
    EXPECT_EQ (img.getPixelAt (76, 7).getARGB(), 0xff282828u);
    // The text lies in the middle: bright pixels there, none near the ends.
    int bright = 0;
    // Counts pixels brighter than 0.6 in columns 20 to 59 and rows 1 to 12; more than 10 shows
    // that text is drawn in the middle.
    for (int x = 20; x < 60; ++x)
        for (int y = 1; y < 13; ++y)
            bright += img.getPixelAt (x, y).getBrightness() > 0.6f;
    EXPECT_GT (bright, 10);
}
