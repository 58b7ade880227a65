/*
 * Tests the CONTROLS page of an editor hosted with the emulated keyboard, and the per-channel
 * display it draws. The ControlsPage fixture opens the editor and chooses the tab before each
 * test; its helpers click, read which channel buttons are lit and collect the controller messages
 * the keyboard got. The tests follow one value through all its paths: a slider drag or toggle
 * click goes to the parameter table, the host listener, the wire and the display, and host
 * automation or keyboard messages come back onto the page. The ChannelDisplay fixture checks
 * ChannelCntrClass alone, placed at half scale.
 */
#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "Snapshot.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/StsLabel.h"
#include "ui/pages/ChannelCntrClass.h"
#include "ui/pages/kontrols.h"
#include "support/ControllerPump.h"
#include "support/TestSupport.h"
#include "model/ParameterTable.h"

namespace
{
    // Table index of controller cc on a 0-based channel: ccEntry (2, 12) is controller 12 on the
    // channel whose button reads 3.
    constexpr int ccEntry (int channel, int cc) { return ParameterTable::controllerIndex (channel, cc); }

    // The editor with the CONTROLS tab chosen.
    struct ControlsPage : HostedKeyboard
    {
        // Set again by every showControls, so a test that leaves the tab and comes back holds the
        // page shown then.
        kontrols* page = nullptr;

        void SetUp() override
        {
            // The base's SetUp runs first; the tab is chosen only once the editor is open, because
            // showControls goes through main.
            HostedKeyboard::SetUp();
            openEditor();
            showControls();
        }

        void showControls()
        {
            main->handleAppBarCommand (MainComp::cmdControls);
            // Waits until the controller's events have reached the editor, so the page read next
            // already shows the values from the switch.
            ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
            page = dynamic_cast<kontrols*> (main->getControls());
            ASSERT_NE (page, nullptr);
        }

        void click (juce::Component& c)
        {
            // Down then up at (5, 5) in the component's own coordinates, with no drag between,
            // which is a plain click.
            c.mouseDown (mouseAt (c, 5, 5));
            c.mouseUp (mouseAt (c, 5, 5));
        }

        std::vector<int> litButtons()
        {
            std::vector<int> lit;
            // Indices of the selected buttons among the sixteen; the tests expect exactly one lit
            // at a time.
            for (int i = 0; i < 16; ++i)
                if (page->getChannelButton (i).isSelected())
                    lit.push_back (i);
            return lit;
        }

        // The controller messages the keyboard received on a channel, as (controller, value).
        std::vector<std::pair<int, int>> controllersOn (int channel)
        {
            // Flushes first, so messages still queued for the wire have reached the keyboard
            // before received() is read; each result pair is (controller number, value).
            flush();
            std::vector<std::pair<int, int>> out;
            for (auto& m : keyboard->received().ofKind (ReceivedMidi::Kind::controller))
                if (m.channel == channel)
                    out.push_back ({ m.data1, m.data2 });
            return out;
        }
    };
}

TEST_F (ControlsPage, DefaultPlacement)
{
    // Margin 23 at width 996 and knob 1 at x 79 fit x = 56 + margin, which the loop below checks
    // at other widths.
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (16, 64, 996, 646));
    EXPECT_EQ (controller().getSession().getCurrentPage(), 111);
    EXPECT_EQ (page->getMarginX(), 23);
    struct Case { const char* what; juce::Component& c; juce::Rectangle<int> bounds; };
    // Knob 9 lies 528 = 8 × 66 pixels right of knob 1. The displays start 239 pixels apart across
    // and 49 apart down, since 196 / 4 = 49 per row for a display 45 high.
    const Case cases[] = {
        { "knob 1", page->getKnob (0), { 79, 66, 66, 60 } },
        { "slider 1", page->getSlider (0), { 93, 146, 40, 178 } },
        { "toggle 1", page->getToggle (0), { 91, 350, 40, 30 } },
        { "knob 9", page->getKnob (8), { 79 + 528, 66, 66, 60 } },
        { "channel button 1", page->getChannelButton (0), { 723, 80, 50, 36 } },
        { "channel button 16", page->getChannelButton (15), { 891, 188, 50, 36 } },
        // The four rows of displays share the 196 pixels below the panel.
        { "display 1", page->getChannelDisplay (0), { 23, 450, 129, 45 } },
        { "display 16", page->getChannelDisplay (15), { 740, 597, 129, 45 } },
        { "read-out", page->getNameLabel(), { 777, 228, 160, 24 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.bounds) << c.what;

    struct Margin { int width, margin; };
    // All four widths fit margin = floor ((width - 949) / 2): 996 gives 23, 1200 gives 125, and
    // 948 gives -1, so the margin turns negative below 949 pixels.
    for (auto m : { Margin { 948, -1 }, Margin { 949, 0 }, Margin { 1200, 125 } })
    {
        page->showPage ({ 16, 64, m.width, 646 });
        EXPECT_EQ (page->getMarginX(), m.margin) << m.width;
        EXPECT_EQ (page->getKnob (0).getX(), 56 + m.margin);
    }
}

TEST_F (ControlsPage, ChannelButtonsChooseTheChannelAndShowingStartsOnChannelOne)
{
    // Gives every slot on channel 4 a known value, (s * 5) % 128 (slot 3 gets 15), to check after
    // the button switches the page to that channel.
    for (int s = 0; s < kontrols::numSlots; ++s)
        controller().getParameterTable().setValue (kontrols::slotEntry (s, 4), (s * 5) % 128);

    EXPECT_EQ (litButtons(), (std::vector<int> { 0 }));
    click (page->getChannelButton (4));
    EXPECT_EQ (litButtons(), (std::vector<int> { 4 }));
    EXPECT_EQ (page->getCurrentChannel(), 4);
    EXPECT_EQ (page->getSlider (0).parameterIndex, 780);
    for (int s = 0; s < kontrols::numSlots; ++s)
    {
        auto& control = page->getSlot (s);
        EXPECT_EQ (control.parameterIndex, kontrols::slotEntry (s, 4)) << s;
        EXPECT_EQ (control.channel, 4);
        EXPECT_EQ (control.objectType, 17);
        EXPECT_EQ (control.getValue(), (s * 5) % 128) << s;
    }

    // A click on a channel's display chooses that channel too.
    click (page->getChannelDisplay (9));
    // The button click is checked at once, but a display click goes through the message loop, so
    // the test pumps until the channel changes.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return page->getCurrentChannel() == 9; }));
    EXPECT_EQ (litButtons(), (std::vector<int> { 9 }));

    // Leaving and coming back shows channel 1 again.
    main->handleAppBarCommand (MainComp::cmdMixer);
    showControls();
    EXPECT_EQ (page->getCurrentChannel(), 0);
    EXPECT_EQ (litButtons(), (std::vector<int> { 0 }));
}

TEST_F (ControlsPage, SliderDragOnChannelThreeReachesHostKeyboardAndDisplay)
{
    click (page->getChannelButton (2));
    controller().getParameterTable().setValue (ccEntry (2, 12), 10);
    HostEar ear;
    processor->addListener (&ear);
    clearReceived();

    auto& slider = page->getSlider (0);
    // The height on the slider whose value is 100.
    int y = -1;
    // Mirrors the slider's mapping as value = 127 - (int) ((y - 6) × step), scanning down from 6.
    // With a step of 0.75, for example, y = 42 gives 127 - 27 = 100.
    for (int probe = 6; probe < slider.getHeight() && y < 0; ++probe)
        if (127 - (int) ((float) (probe - 6) * slider.getValueStep()) == 100)
            y = probe;
    ASSERT_GE (y, 0);
    // Down, drag and up at one point, so the value comes from that position and not from any
    // movement.
    slider.mouseDown (mouseAt (slider, 20, y));
    slider.mouseDrag (mouseAt (slider, 20, y));
    slider.mouseUp (mouseAt (slider, 20, y));

    EXPECT_EQ (slider.getValue(), 100);
    EXPECT_EQ (page->getChannelDisplay (2).getValue (0), 100);
    EXPECT_EQ (controller().getParameterLink().getParameterValue (ccEntry (2, 12)), 100);
    // Exactly one host change. The controller's echo, delivered below, must not add a second.
    ASSERT_EQ (ear.changes.size(), 1u);
    EXPECT_EQ (ear.changes[0].first, ccEntry (2, 12));
    EXPECT_EQ (controllersOn (2), (std::vector<std::pair<int, int>> { { 12, 100 } }));
    for (auto& m : keyboard->received().ofKind (ReceivedMidi::Kind::controller))
    {
        if (m.channel == 2)
        {
            // A MIDI control change: status 0xB0 plus channel 2, controller 12 (0x0C), value 100
            // (0x64).
            EXPECT_EQ (m.bytes, (std::vector<uint8_t> { 0xB2, 0x0C, 0x64 }));
        }
    }

    // The value comes back from the controller's event and changes nothing more.
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    EXPECT_EQ (ear.changes.size(), 1u);
    EXPECT_EQ (slider.getValue(), 100);
    processor->removeListener (&ear);
}

TEST_F (ControlsPage, TogglesSendTheOtherEndAndTheWheelEditsNothing)
{
    // The toggle starts at 0 on channel 1, so its first click goes to 127 and its second back to
    // 0.
    controller().getParameterTable().setValue (ccEntry (0, 80), 0);
    page->setChannel (0);
    clearReceived();

    auto& toggle = page->getToggle (0);
    click (toggle);
    EXPECT_EQ (toggle.getValue(), 127);
    // A value still waiting for the wire gives way to a newer one for the same controller, so the
    // first end must have left before the second click for the keyboard to see both.
    flush();
    click (toggle);
    EXPECT_EQ (toggle.getValue(), 0);

    // A wheel step on every slot must change no value and send nothing; the last check finds only
    // the two toggle messages.
    juce::MouseWheelDetails w {};
    w.deltaY = 0.3f;
    for (int s = 0; s < kontrols::numSlots; ++s)
    {
        auto& c = page->getSlot (s);
        const int before = c.getValue();
        c.mouseWheelMove (mouseAt (c, 5, 5), w);
        EXPECT_EQ (c.getValue(), before) << s;
    }
    EXPECT_EQ (controllersOn (0), (std::vector<std::pair<int, int>> { { 80, 127 }, { 80, 0 } }));
}

TEST_F (ControlsPage, HoverNamesTheController)
{
    auto& knob = page->getKnob (0);
    knob.mouseEnter (mouseAt (knob, 5, 5));
    // Knob 1 on channel 1 is controller 71, the same entry the test below reads as ccEntry (0,
    // 71).
    EXPECT_EQ (page->getNameLabel().getText(), "MIDI 71");
    knob.mouseExit (mouseAt (knob, 5, 5));
    EXPECT_EQ (page->getNameLabel().getText(), "");
}

TEST_F (ControlsPage, UpdatesOfOtherChannelsMoveOnlyTheirSliderBars)
{
    auto& shown = page->getSlider (0);
    const int shownValue = shown.getValue();
    struct Case { int index, value; int channel, bar, barValue; };
    // Controllers 12 and 28 of channel 7 are bars 0 and 8 of its display. Controller 71 is a knob
    // and has no bar, so bar 0 keeps the 90 set by the first case.
    const Case cases[] = {
        { ccEntry (6, 12), 90, 6, 0, 90 },     // slider 1 of channel 7
        { ccEntry (6, 28), 33, 6, 8, 33 },     // slider 9
        { ccEntry (6, 71), 50, 6, 0, 90 },     // a knob of another channel: nothing
    };
    for (const auto& c : cases)
    {
        page->updateParameter (c.index, c.value);
        EXPECT_EQ (page->getChannelDisplay (c.channel).getValue (c.bar), c.barValue) << c.index;
    }
    EXPECT_EQ (shown.getValue(), shownValue);
    EXPECT_EQ (page->getKnob (0).getValue(), controller().getParameterLink().getParameterValue (ccEntry (0, 71)));
}

// The keyboard's wheels show on their channel's display, whatever channel the page shows.
TEST_F (ControlsPage, KeyboardWheelsMoveTheirChannelsDisplay)
{
    // Pitch bend carries LSB 0 and MSB 0x50; the display keeps only the top seven bits, 80.
    // Modulation 0x2A is 42.
    keyboard->sendBytes ({ 0xE2, 0x00, 0x50 });   // pitch bend, channel 3: top seven bits 80
    keyboard->sendBytes ({ 0xB5, 0x01, 0x2A });   // modulation, channel 6
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        return page->getChannelDisplay (2).getValue (ChannelCntrClass::pitchIndex) == 80
            && page->getChannelDisplay (5).getValue (ChannelCntrClass::modIndex) == 42;
    }));
    // Channel 1 got no bend, so its wheel stays at 64, the centre of the seven-bit range.
    EXPECT_EQ (page->getChannelDisplay (0).getValue (ChannelCntrClass::pitchIndex), 64);
}

TEST_F (ControlsPage, Snapshot)
{
    for (int ch = 0; ch < 16; ++ch)
        for (int k = 0; k < 9; ++k)
            page->updateParameter (kontrols::slotEntry (k, ch), (ch * 8 + k * 15) % 128);
    for (int s = 9; s < kontrols::numSlots; ++s)
        page->updateParameter (kontrols::slotEntry (s, 0), s < 18 ? s * 6 : (s % 2) * 127);
    page->setPitchBend (1, 127);
    page->setModWheel (1, 100);
    const auto img = snapshot::write (*editor, "controls_page");
    EXPECT_EQ (img.getWidth(), 1028);
    // The page's own dark ground shows right of the displays, the panel's brushed metal inside it.
    EXPECT_EQ (snapshot::argb (img, 16 + 990, 64 + 600), 0xff191919u);

    // Every display lies inside the page, at the default size and in a taller editor (larger there).
    EXPECT_TRUE (page->getLocalBounds().contains (page->getChannelDisplay (15).getBounds()));
    const int defaultWidth = page->getChannelDisplay (15).getWidth();
    editor->setSize (1028, 900);
    // The resize lays the page out again through posted messages, so the display sizes are read
    // only after those are delivered.
    ASSERT_TRUE (testsupport::pumpUntilIdle());
    EXPECT_TRUE (page->getLocalBounds().contains (page->getChannelDisplay (15).getBounds()));
    EXPECT_GT (page->getChannelDisplay (15).getWidth(), defaultWidth);
    snapshot::write (*editor, "controls_page_tall");
}

//======================================================================================================
struct ChannelDisplay : ::testing::Test
{
    ChannelCntrClass display { 15 };
    // At half scale the display's bounds come to 230 × 80 from (0, 0).
    void SetUp() override { display.placeAt (0, 0, 0.5f); }
};

TEST_F (ChannelDisplay, BarsAtHalfScale)
{
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 230, 80));
    struct Case { int value, steps, capY; };
    // The lit steps move in jumps while the cap moves smoothly. 1 still lights no step but lifts
    // the cap to y 50; 126 lights 9 and only 127 lights the tenth. The cap's top stops at y 17 for
    // both 126 and 127.
    for (auto c : { Case { 0, 0, 51 }, Case { 1, 0, 50 }, Case { 2, 1, 50 }, Case { 64, 5, 33 }, Case { 126, 9, 17 }, Case { 127, 10, 17 } })
    {
        display.setBar (4, c.value);
        EXPECT_EQ (display.getValue (4), c.value);
        EXPECT_EQ (ChannelCntrClass::ledSteps (c.value), c.steps) << c.value;
        EXPECT_EQ (display.barCapArea (4), juce::Rectangle<int> (103, c.capY, 6, 15)) << c.value;
    }
}

TEST_F (ChannelDisplay, WheelsNumberAndRepaintAreas)
{
    EXPECT_EQ (display.wheelCapArea (ChannelCntrClass::pitchIndex), juce::Rectangle<int> (15, 45, 6, 8));
    EXPECT_EQ (display.wheelCapArea (ChannelCntrClass::modIndex), juce::Rectangle<int> (30, 60, 6, 8));
    EXPECT_EQ (display.channelNumberArea().getPosition(), juce::Point<int> (6, 10));
    EXPECT_EQ (display.repaintArea (3), juce::Rectangle<int> (89, 17, 10, 52));
    EXPECT_EQ (display.repaintArea (ChannelCntrClass::pitchIndex), juce::Rectangle<int> (15, 30, 7, 35));
    display.setBar (3, 100);
    EXPECT_EQ (display.getValue (3), 100);
    // Index 10 is not a bar, so setBar ignores it and getValue reads 0.
    display.setBar (10, 100);   // not a bar
    EXPECT_EQ (display.getValue (10), 0);
}

// Edits made elsewhere show on the page: host automation and the keyboard's own controllers.
TEST_F (ControlsPage, HostAndKeyboardEditsShowOnThePage)
{
    auto& slider = page->getSlider (0);
    auto& knob = page->getKnob (0);
    const int sliderEntry = ccEntry (0, 12), knobEntry = ccEntry (0, 71);
    // A normalised 1.0 from the host is the top of the range, 127, on the slider and the display.
    processor->setParameter (sliderEntry, 1.0f);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return slider.getValue() == 127; }));
    EXPECT_EQ (page->getChannelDisplay (0).getValue (0), 127);
    EXPECT_EQ (slider.getValueText(), controller().getParameterLink().getParameterValueText (sliderEntry, 127));

    // Control change on channel 1 (0xB0), controller 71 = knob 1, value 33.
    keyboard->sendBytes ({ 0xB0, 71, 33 });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return knob.getValue() == 33; }));
    EXPECT_EQ (controller().getParameterLink().getParameterValue (knobEntry), 33);

    // Channel 5's drawbar from the keyboard moves only its own display's bar.
    keyboard->sendBytes ({ 0xB4, 13, 77 });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return page->getChannelDisplay (4).getValue (1) == 77; }));
    EXPECT_NE (page->getSlider (1).getValue(), 77);
}

// "Full Drawbars" (program 11) assigns its 5 1/3' drawbar (controller 13) with a record that carries
// no entry value: choosing it leaves the drawbar's value as it was, on the page and for the host, and
// never shows the record's marker as a value.
TEST_F (ControlsPage, AProgramWhoseAssignmentHasNoValueLeavesTheControllerInRange)
{
    const int drawbar = ccEntry (0, 13);
    const auto& table = controller().getParameterTable();
    const int before = controller().getParameterLink().getParameterValue (drawbar);

    // Program 11 on channel 1; the name check makes sure the record under test is the one chosen.
    main->selectProgramForChannel (0, 11, ObjectChoice::Report::asHalves);
    ASSERT_EQ (controller().getObjectModel().getProgramEdit (0).getProgramName().trim(), "Full Drawbars");
    showControls();   // the page shows the channel's values afresh

    const int value = controller().getParameterLink().getParameterValue (drawbar);
    EXPECT_EQ (value, before);
    EXPECT_GE (value, table.minimum (drawbar));
    EXPECT_LE (value, table.maximum (drawbar));
    EXPECT_EQ (page->getSlider (1).getValue(), value);
    EXPECT_EQ (page->getSlider (1).getValueText(), controller().getParameterLink().getParameterValueText (drawbar, value));
    EXPECT_EQ (page->getChannelDisplay (0).getValue (1), value);
    EXPECT_EQ (processor->getParameterText (drawbar), controller().getParameterLink().getParameterValueText (drawbar, value));
    EXPECT_NE (processor->getParameterText (drawbar), "-1");
}
