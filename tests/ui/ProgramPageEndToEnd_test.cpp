/*
 * Drives the program page end to end in a hosted plug-in with the emulated keyboard. Helpers act
 * as a user would: the mixer's channel button opens a channel's page, the LCD opens the browser,
 * and a category button plus a row click choose a program; each step pumps the message loop until
 * the page's delayed refresh has run. Tests then check the values the host hears for the program
 * parameters, the channel messages the keyboard receives, the page's panel, and pixels of editor
 * snapshots written to disk.
 */
#include <gtest/gtest.h>

#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "Snapshot.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/NameSlot.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/StsGrid.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/pages/MixButt.h"
#include "ui/pages/ProgPanel.h"
#include "ui/selectors/PrgSelClass.h"
#include "support/TestSupport.h"

#include <algorithm>
#include "model/ParameterTable.h"

namespace
{
    void click (juce::Component& c, int x = 5, int y = 5)
    {
        // Calls the mouse handlers straight on the component at the given point (5, 5 by default),
        // without hit testing by a parent.
        c.mouseDown (mouseAt (c, x, y));
        c.mouseUp (mouseAt (c, x, y));
    }

    // What the host was told of one parameter, in order.
    std::vector<float> valuesOf (const HostEar& ear, int index)
    {
        // Keeps, in arrival order, the values of ear.changes whose index matches.
        std::vector<float> out;
        for (auto& c : ear.changes)
            if (c.first == index)
                out.push_back (c.second);
        return out;
    }

    // The plug-in in a host with the emulated keyboard, its editor showing a channel's program page.
    struct ProgramPageEndToEnd : HostedKeyboard
    {
        void SetUp() override
        {
            HostedKeyboard::SetUp();
            // The mixer must exist, since openChannel clicks its channel buttons.
            openEditor();
            ASSERT_NE (main->getMixer(), nullptr);
        }

        ChMixerComp& mixer() { return dynamic_cast<ChMixerComp&> (*main->getMixer()); }
        // A reference dynamic_cast, so a component of another type throws std::bad_cast instead of
        // giving null.
        PrgSelClass& page() { return dynamic_cast<PrgSelClass&> (*main->getProgramPage()); }

        // Opens channel's page the way a user does: its button on the mixer.
        void openChannel (int channel)
        {
            click (mixer().getButtonBar().getChannelButton (channel), 10, 10);
            // Waits until the page exists, is shown for this channel, has loaded a program (above
            // 0) and has no refresh still armed.
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return main->getProgramPage() != nullptr && page().isVisible()
                                                               && page().getPageChannel() == channel
                                                               && page().getPageProgram() > 0
                                                               && ! page().isRefreshArmed(); }));
        }

        // Opens the browser, lists a category and clicks the program's row.
        void chooseFromList (int category, int program)
        {
            // A click on the LCD toggles the browser, so it is clicked only when the browser is
            // closed.
            if (! page().isPanelOpen())
                click (page().getLcd());
            auto& panel = page().getProgramPanel();
            click (panel.getCategoryButton (category));
            const auto& ids = panel.getList().getIds();
            // The program's row in the listed ids; a program missing from the list gives
            // ids.size(), which the next check rejects.
            const auto row = (int) (std::find (ids.begin(), ids.end(), program) - ids.begin());
            ASSERT_LT (row, (int) ids.size());
            auto& list = panel.getList();
            // Presses 60 pixels in and 10 pixels down into the row: for row 3 that is y = 3 *
            // rowHeight + 10.
            list.mouseDown (mouseAt (list, 60, row * list.getRowHeight() + 10));
            list.mouseUp (mouseAt (list, 60, row * list.getRowHeight() + 10));
        }

        void waitUntilShown (int program)
        {
            // Done only when the program is shown and no further refresh is pending.
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return page().getPageProgram() == program && ! page().isRefreshArmed(); }));
        }
    };
}

TEST_F (ProgramPageEndToEnd, ChoosingAProgramReachesTheHostAsTwoHalvesAndWithTheOptionTheKeyboard)
{
    constexpr int channel = 2, program = 12;   // channel 3, "Combo Organ"
    // The parameter indexes of the channel's program high and low halves.
    const int high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);
    const auto& table = controller().getParameterTable();

    // The same choice is made with program-change automation on, then off; only what reaches the
    // keyboard may differ.
    for (bool option : { true, false })
    {
        controller().setProgramChangeWithAutomation (option);
        openChannel (channel);
        // Choosing the program the page already shows would be no change, so the channel is first
        // moved to program 1 and the test waits for it to show.
        if (page().getPageProgram() == program)
        {
            main->selectProgramForChannel (channel, 1, ObjectChoice::Report::asEvent);
            waitUntilShown (1);
        }
        flush();
        // Flushing before clearing keeps earlier messages out of the count taken after the choice.
        keyboard->received().clear();
        HostEar ear;
        processor->addListener (&ear);

        chooseFromList (4, program);
        // The low half is awaited; the high half is then expected to have arrived already.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! valuesOf (ear, low).empty(); })) << option;
        processor->removeListener (&ear);

        // For program 12 each half is sent once: high as 0 and low as 12, each normalised over its
        // own parameter's range.
        EXPECT_EQ (valuesOf (ear, high), (std::vector<float> { table.normalise (0, table.minimum (high), table.maximum (high)) })) << option;
        EXPECT_EQ (valuesOf (ear, low), (std::vector<float> { table.normalise (program, table.minimum (low), table.maximum (low)) })) << option;
        // The channel's whole program row holds the chosen program.
        EXPECT_EQ (controller().getParameterLink().getParameterValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgram)), program);

        flush();
        const auto selects = keyboard->received().ofKind (ReceivedMidi::Kind::channelValue);
        if (option)
        {
            // With the option on, exactly one channel-value message goes out, on the page's
            // channel and carrying the program.
            ASSERT_EQ (selects.size(), 1u);
            EXPECT_EQ (selects[0].channel, channel);
            EXPECT_EQ (selects[0].value, program);
        }
        else
            EXPECT_TRUE (selects.empty());

        // The page follows with the organ panel 50 ms later.
        waitUntilShown (program);
        EXPECT_EQ (page().getPanelCode(), PrgSelClass::organPanelCode);
        EXPECT_EQ (page().getLcd().getNameText().trimEnd(), "Combo Organ");
        // Closes the browser so the next pass starts with the display in place.
        click (page().getProgramPanel().getCloseButton());
    }
}

TEST_F (ProgramPageEndToEnd, RefreshWhileATabParksThePageLeavesNoBlackControls)
{
    openChannel (0);
    // Channel 0 starts on a non-organ panel, so the refresh to organ program 11 has to change the
    // panel.
    ASSERT_NE (page().getPanelCode(), PrgSelClass::organPanelCode);
    // An organ program picked, and a tab pressed before the refresh comes: the refresh runs on the
    // parked page.
    main->selectProgramForChannel (0, 11, ObjectChoice::Report::asHalves);
    // The mixer tab parks the page before the 50 ms refresh fires.
    main->handleAppBarCommand (MainComp::cmdMixer);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! page().isRefreshArmed(); }));
    ASSERT_FALSE (page().isVisible());
    ASSERT_EQ (page().getPanelCode(), PrgSelClass::organPanelCode);

    // Shown again, and looked at before any further refresh.
    main->hideAllPages();
    // Brings the same page back for channel 0's program 11 without waiting for another refresh.
    main->openProgramPage (true, 0, 11);
    ASSERT_TRUE (page().isVisible());
    // The snapshot includes child components, so the controls are drawn over the page picture.
    const auto img = page().createComponentSnapshot (page().getLocalBounds(), true, 1.0f);
    const auto& composed = page().getComposedImage();
    // Same bounds, so pixel positions in both images refer to the same point.
    ASSERT_EQ (composed.getBounds(), img.getBounds());
    // Every control's corner shows the panel picture under it, not black.
    for (int i = 0; i < page().getBoundControlCount(); ++i)
    {
        const auto& c = page().getControl (i);
        // Each control's top-left pixel must match the composed page picture at that point.
        EXPECT_EQ (img.getPixelAt (c.getX(), c.getY()).getARGB(), composed.getPixelAt (c.getX(), c.getY()).getARGB()) << "control " << i;
    }
}

TEST_F (ProgramPageEndToEnd, OrganAndEffectSendPagesSnapshots)
{
    constexpr int channel = 0;
    const int drawbarValues[] = { 127, 100, 127, 60, 0, 40, 0, 0, 90 };
    // The nine drawbar values are set before the page opens, so the first snapshot shows them.
    for (int i = 0; i < 9; ++i)
        processor->setParameterFromUi (ParameterTable::controllerIndex (channel, PrgSelClass::drawbarControllers[(size_t) i]), drawbarValues[i]);
    for (int cc : { 81, 82, 85, 90 })
        processor->setParameterFromUi (ParameterTable::controllerIndex (channel, cc), 127);
    processor->setParameterFromUi (ParameterTable::rowIndex (channel, ParameterTable::rowLevel), -12);
    processor->setParameterFromUi (ParameterTable::rowIndex (channel, ParameterTable::rowPan), 20);
    processor->setParameterFromUi (ParameterTable::rowIndex (channel, ParameterTable::rowAux1Level), 60);
    processor->setParameterFromUi (ParameterTable::rowIndex (channel, ParameterTable::rowAux2Level), 30);

    openChannel (channel);
    // Category 4, program 11: a program that brings the organ panel.
    chooseFromList (4, 11);
    waitUntilShown (11);
    click (page().getProgramPanel().getCloseButton());
    ASSERT_EQ (editor->getWidth(), 1028);
    const auto organ = snapshot::write (*editor, "program_page_organ");

    // The page sits under the mixer strip; its picture and the drawbars are drawn in place.
    const auto at = [&] (const juce::Image& img, int x, int y) { return img.getPixelAt (16 + x, 126 + y); };
    // Control 7 is the first drawbar, after the seven channel controls.
    auto& firstBar = page().getControl (7);
    EXPECT_EQ (firstBar.getValue(), 127);
    EXPECT_NE (at (organ, 500, 20).getARGB(), PrgSelClass::fillColour) << "the organ picture";
    EXPECT_EQ (at (organ, 300, 250).getARGB(), PrgSelClass::fillColour) << "below the picture";

    // The browser open over the page, with the organ category lit.
    click (page().getLcd());
    click (page().getProgramPanel().getCategoryButton (4));
    snapshot::write (*editor, "program_page_browser");
    // A second LCD click closes the browser again before the next choice.
    click (page().getLcd());

    // Category 7, program 19 gives panel code 7.
    chooseFromList (7, 19);
    waitUntilShown (19);
    click (page().getProgramPanel().getCloseButton());
    const auto fxSend = snapshot::write (*editor, "program_page_fx_send");
    EXPECT_EQ (page().getPanelCode(), 7);
    EXPECT_EQ (at (fxSend, 500, 250).getARGB(), PrgSelClass::fillColour) << "the band ends at 222";
    EXPECT_NE (at (fxSend, 500, 210).getARGB(), PrgSelClass::fillColour) << "the band's lower strip";

    // The widest editor: the organ picture runs to the page's right edge.
    editor->setSize (1233, 730);
    chooseFromList (4, 12);
    waitUntilShown (12);
    click (page().getProgramPanel().getCloseButton());
    ASSERT_EQ (page().getWidth(), 1201);
    const auto wide = snapshot::write (*editor, "program_page_organ_wide");
    // x 1200 is the page's last column.
    EXPECT_NE (at (wide, 1200, 100).getARGB(), PrgSelClass::fillColour);
}
