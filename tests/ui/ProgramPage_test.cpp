/*
 * Tests the program page built directly over a processor, with no host or editor frame. The
 * fixture shows the page in an area, clicks keypad keys, copies bank programs to new numbers and
 * reads which browser filter buttons are lit. Tests cover the 50 ms refresh after program changes,
 * the panel picture and controls each program brings, where the controls sit and what they bind
 * to, and the browser's buttons, filters and keypad. The page's events reach a Picks listener
 * added when the fixture is built.
 */
#include <gtest/gtest.h>

#include "MouseAt.h"
#include "link/MidiCntrState.h"
#include "model/ObjectCategories.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/StsGrid.h"
#include "ui/frame/StsLabel.h"
#include "ui/pages/ProgPanel.h"
#include "ui/selectors/PrgSelClass.h"

#include <set>
#include <vector>
#include "model/ParameterTable.h"

namespace
{
    // Built-in programs the tests lean on: organ programs, synths of one category, a non-organ
    // program of the organ category.
    constexpr int fullDrawbars = 11, comboOrgan = 12, gospelSwell = 15, cathedralPipes = 14;
    constexpr int sawLead = 19, syncStab = 20, monoBass = 21, warmStrings = 16;

    // Records every page event in arrival order, so tests can check both kinds and sequence.
    struct Picks : PrgSelListener
    {
        std::vector<int64_t> events;
        void prgSelChanged (int64_t e) override { events.push_back (e); }
    };

    // Calls the mouse handlers straight on the component at (5, 5) by default, without hit
    // testing.
    void click (juce::Component& c, int x = 5, int y = 5)
    {
        c.mouseDown (mouseAt (c, x, y));
        c.mouseUp (mouseAt (c, x, y));
    }

    // A processor and a program page of its own, as the frame builds it.
    struct ProgramPageFixture : ::testing::Test
    {
        testsupport::TempFolder home;
        // Members initialise in declaration order: the temp folder before the processor, the
        // processor before the controller reference and the page that use it.
        OmbrelAudioProcessor processor { home.folder() };
        MidiCntrState& controller = processor.getController();
        std::unique_ptr<PrgSelClass> page = std::make_unique<PrgSelClass> (processor);
        Picks picks;

        ProgramPageFixture() { page->addPrgSelListener (&picks); }

        // The program bank's object store, read and written by the tests.
        ObjectBankStore& bank() { return controller.getObjectModel().getProgramBank().store; }
        ProgPanel& panel() { return page->getProgramPanel(); }
        StsGrid& list() { return panel().getList(); }

        // The page area sits at (16, 126), 996 by 604 unless given.
        void show (int channel, int width = 996, int height = 604) { page->showPage (channel, { 16, 126, width, height }); }
        void keys (std::initializer_list<int> ids)
        {
            // Clicks each keypad button by its id, in order.
            for (int id : ids)
                click (*panel().findKeypadButton (id));
        }
        // Copies a built-in program to another number.
        void copyProgram (int from, int to) { bank().replaceObject (to, bank().getObject (from)); }

        // Encodes lit buttons as 200 + index for bank buttons and 100 + index for category
        // buttons, banks first: ALL alone lit gives { 202 }.
        std::vector<int> litButtons()
        {
            std::vector<int> lit;
            for (int i = 0; i < ProgPanel::bankCount; ++i)
                if (panel().getBankButton (i).isSelected())
                    lit.push_back (200 + i);
            for (int i = 0; i < ProgPanel::numCategories; ++i)
                if (panel().getCategoryButton (i).isSelected())
                    lit.push_back (100 + i);
            return lit;
        }
    };

    // The control's own picture at its top-left corner, where no style draws: the page's picture
    // shows through it only when the control copied the current one.
    bool showsPagePicture (StsCont& c, const juce::Image& composed)
    {
        // Taken without child components, so only the control's own drawing is in the image.
        const auto own = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        // The control's corner pixel equals the composed picture's pixel at the control's position
        // in the page.
        return own.getPixelAt (0, 0).getARGB() == composed.getPixelAt (c.getX(), c.getY()).getARGB();
    }
}

//======================================================================================================
// The 50 ms refresh

TEST_F (ProgramPageFixture, BurstOfProgramChangesRefreshesOnceWithTheLastOneFiftyMillisecondsAfterIt)
{
    show (2);
    // Channel 2's program row, where a program change arrives.
    const int programEntry = ParameterTable::rowIndex (2, ParameterTable::rowProgram);
    const int burst[] = { sawLead, syncStab, fullDrawbars, monoBass, comboOrgan };
    double lastAt = 0.0;
    for (int p : burst)
    {
        // Each change arms the refresh and replaces the pending program; nothing is shown yet.
        page->updateParameter (programEntry, p);
        lastAt = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (page->isRefreshArmed());
        EXPECT_EQ (page->getPendingProgram(), p);
        EXPECT_EQ (page->getPageProgram(), 0) << "nothing is shown before the burst is over";
        // The message loop is not run between changes, so no refresh can come in between; the
        // pause only makes the first change's period run out if it were not restarted.
        juce::Thread::sleep (10);
    }

    // Pumping the message loop lets the armed refresh fire once.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! page->isRefreshArmed(); }));
    // At least 45 ms measured from the last change, a margin under the 50 ms period.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastAt, 45.0) << "the period restarts with every change";
    EXPECT_EQ (page->getPageProgram(), comboOrgan);
    EXPECT_EQ (page->getLcd().getNameText().trimEnd(), "Combo Organ");
    // The info lines show the channel counted from 1 and the program's engine.
    EXPECT_EQ (page->getLcd().infoText2, "Ch. 3");
    EXPECT_EQ (page->getLcd().infoText3, "QD7");
    EXPECT_EQ (page->getPanelCode(), PrgSelClass::organPanelCode);
}

TEST_F (ProgramPageFixture, AnotherChannelsProgramChangeLeavesThePageAlone)
{
    show (1);
    // Channel 1 shows sawLead; its composed picture is kept for comparison.
    page->selectProgramSlot (1, sawLead);
    const auto picture = page->getComposedImage().getPixelData();

    // A program row of channel 3 does not arm this page's refresh.
    page->updateParameter (ParameterTable::rowIndex (3, ParameterTable::rowProgram), fullDrawbars);
    EXPECT_FALSE (page->isRefreshArmed());
    // Selecting a slot or a selection for another channel also leaves the shown program alone.
    page->selectProgramSlot (3, fullDrawbars);
    page->setSelection (3, fullDrawbars);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! page->isRefreshArmed(); }));

    EXPECT_EQ (page->getPageProgram(), sawLead);
    EXPECT_EQ (page->getLcd().getNameText().trimEnd(), "Saw Lead");
    EXPECT_EQ (page->getPanelCode(), 7);
    // The picture's bytes are unchanged: nothing was redrawn.
    EXPECT_EQ (page->getComposedImage().getPixelData(), picture);
}

TEST_F (ProgramPageFixture, OpeningForAnotherChannelShowsThatChannelsProgramEvenOneTheBankLacks)
{
    struct Case { int channel, program; const char* name; const char* line; };
    // Program 5000 is not in the bank: the number is still shown, with an empty name.
    for (auto c : { Case { 0, sawLead, "Saw Lead", "Ch. 1" }, Case { 4, 5000, "", "Ch. 5" }, Case { 2, comboOrgan, "Combo Organ", "Ch. 3" } })
    {
        // The list is loaded for the channel before the page is shown, as the frame does.
        page->loadList (c.channel, c.program);
        show (c.channel);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! page->isRefreshArmed(); }));
        EXPECT_EQ (page->getPageProgram(), c.program);
        EXPECT_EQ (page->getLcd().getNumberText(), juce::String (c.program));
        EXPECT_EQ (page->getLcd().getNameText().trimEnd(), c.name);
        EXPECT_EQ (page->getLcd().infoText2, c.line);
    }
}

TEST_F (ProgramPageFixture, PanelPictureIsRedrawnWhenThePanelCodeChangesAndOnlyThen)
{
    show (0);
    struct Step { int program; int panelCode; bool redrawn; int controls; const char* engine; };
    // Each step lists the program, its expected panel code, whether the picture changes from the
    // step before, the bound controls and the engine line.
    const Step steps[] = {
        { fullDrawbars,   99, true,  25, "QD7" },
        { sawLead,        7,  true,  7,  "IRBE" },
        { syncStab,       7,  false, 7,  "IRBE" },    // same category: the same picture
        { cathedralPipes, 4,  true,  7,  "IRBE" },    // organ category, but no organ engine
        { comboOrgan,     99, true,  25, "QD7" },
        { gospelSwell,    99, false, 25, "QD7" },
        { warmStrings,    5,  true,  7,  "IRBE" },
        { 9000,           0,  true,  7,  "" },        // no such program: category 0, no name, no engine
    };
    for (const auto& s : steps)
    {
        const auto before = page->getComposedImage().getPixelData();
        page->selectProgramSlot (0, s.program);
        EXPECT_EQ (page->getPanelCode(), s.panelCode) << s.program;
        // The picture changes only when the panel code differs from the step before; the first
        // step draws over the empty start.
        EXPECT_EQ (page->getComposedImage().getPixelData() != before, s.redrawn) << s.program;
        EXPECT_EQ (page->getBoundControlCount(), s.controls) << s.program;
        EXPECT_EQ (page->getLcd().infoText3, juce::String (s.engine)) << s.program;
        // Controls at or past the bound count are hidden.
        for (int i = 0; i < PrgSelClass::controlCount; ++i)
            EXPECT_EQ (page->getControl (i).isVisible(), i < s.controls) << s.program << " control " << i;
    }
    // The last step, program 9000, leaves the name empty.
    EXPECT_EQ (page->getLcd().getNameText(), "");
}

TEST_F (ProgramPageFixture, ShortProgramImageIsNeverTakenForAnOrganByTheBytesAfterIt)
{
    // A 100-byte zeroed image holding a name; byte 30 is the byte the filter test reads as the
    // category, set here to 7.
    juce::MemoryBlock shortImage (100, true);
    shortImage.copyFrom ("Short Synth", 0, 11);
    static_cast<char*> (shortImage.getData())[30] = 7;
    bank().replaceObject (7000, shortImage);
    // The next program number is filled with 'x' bytes.
    juce::MemoryBlock marks (300);
    marks.fillWith ('x');
    bank().replaceObject (7001, marks);
    // The bank's own organ check reports 7000 as organ; the page must still show it by its
    // category.
    ASSERT_TRUE (controller.getObjectModel().getProgramBank().isOrganProgram (7000)) << "the byte read lies in the next object";

    show (0);
    page->selectProgramSlot (0, 7000);
    // Category 7's panel with the IRBE engine, not the organ panel.
    EXPECT_EQ (page->getPanelCode(), 7);
    EXPECT_EQ (page->getLcd().infoText3, "IRBE");
    EXPECT_EQ (page->getLcd().getNameText().trimEnd(), "Short Synth");
}

//======================================================================================================
// The panels' controls

TEST_F (ProgramPageFixture, ChannelControlsSitWhereEachPanelPutsThem)
{
    show (4);
    // Caption, program-table row, style, bounds on the organ and on the effect-send panel, and the
    // control's index on the effect-send panel.
    struct Expect { const char* caption; int entry; int style; juce::Rectangle<int> organ, fxSend; int fxIndex; };
    const Expect expected[] = {
        { "Level",      ParameterTable::rowLevel,      StsContStyle::slider,      { 10, 200, 50, 180 },  { 320, 10, 50, 180 }, 0 },
        { "Pan",        ParameterTable::rowPan,        StsContStyle::knob,        { 5, 400, 60, 80 },    { 390, 115, 60, 80 }, 1 },
        { "Insert",     ParameterTable::rowInsertChain, StsContStyle::selectorBox, { 90, 200, 140, 36 },  { 480, 10, 140, 36 }, 2 },
        { "Aux 1 FX",   ParameterTable::rowAux1Chain,  StsContStyle::selectorBox, { 90, 260, 140, 36 },  { 480, 65, 140, 36 }, 3 },
        { "Aux 2 FX",   ParameterTable::rowAux2Chain,  StsContStyle::selectorBox, { 90, 320, 140, 36 },  { 650, 65, 140, 36 }, 5 },
        { "Aux 1 Send", ParameterTable::rowAux1Level,  StsContStyle::knob,        { 90, 400, 60, 80 },   { 520, 115, 60, 80 }, 4 },
        { "Aux 2 Send", ParameterTable::rowAux2Level,  StsContStyle::knob,        { 170, 400, 60, 80 },  { 690, 115, 60, 80 }, 6 },
    };
    const auto& table = controller.getParameterTable();

    for (bool organ : { true, false })
    {
        // Same channel, first an organ program, then a synth.
        page->selectProgramSlot (4, organ ? fullDrawbars : sawLead);
        for (int n = 0; n < 7; ++n)
        {
            const auto& e = expected[n];
            // On the organ panel the seven controls come first in the listed order; on the other
            // panel each sits at fxIndex.
            auto& c = page->getControl (organ ? n : e.fxIndex);
            const int q = ParameterTable::rowIndex (4, e.entry);
            EXPECT_EQ (c.getLabel(), e.caption) << organ;
            EXPECT_EQ (c.getBounds(), organ ? e.organ : e.fxSend) << e.caption << " organ " << organ;
            EXPECT_EQ (c.getStyle(), e.style) << e.caption;
            // Each control binds the channel's own row of the parameter table, with its range
            // taken from the table.
            EXPECT_EQ (c.parameterIndex, q) << e.caption;
            EXPECT_EQ (c.channel, 4) << e.caption;
            EXPECT_EQ (c.objectType, 15) << e.caption;
            EXPECT_EQ (c.getMinimum(), table.minimum (q)) << e.caption;
            EXPECT_EQ (c.getMaximum(), table.maximum (q)) << e.caption;
            EXPECT_EQ (c.knobLit, e.entry == 9) << e.caption;
            EXPECT_FALSE (c.hoverReports) << e.caption;
        }
        // Chain slots 0 to 2 are the Insert, Aux 1 FX and Aux 2 FX controls, wherever each panel
        // puts them.
        EXPECT_EQ (page->getSlotControlIndex (0), 2);
        EXPECT_EQ (page->getSlotControlIndex (1), 3);
        EXPECT_EQ (page->getSlotControlIndex (2), organ ? 4 : 5);
    }
}

TEST_F (ProgramPageFixture, OrganPanelBindsChannelThreesDrawbarsAndSwitches)
{
    show (2);
    page->selectProgramSlot (2, fullDrawbars);
    // Switches follow the seven channel controls and nine drawbars: 7 + 9 = 16.
    ASSERT_EQ (page->getFirstSwitchIndex(), 16);

    struct Bar { int parameter; Artwork::Id picture; };
    const Bar bars[] = {
        { 524, Artwork::Id::drawbarBrown }, { 525, Artwork::Id::drawbarBrown }, { 534, Artwork::Id::drawbarWhite },
        { 535, Artwork::Id::drawbarWhite }, { 536, Artwork::Id::drawbarBlack }, { 537, Artwork::Id::drawbarWhite },
        { 538, Artwork::Id::drawbarBlack }, { 539, Artwork::Id::drawbarBlack }, { 540, Artwork::Id::drawbarWhite },
    };
    for (int i = 0; i < 9; ++i)
    {
        auto& bar = page->getControl (7 + i);
        EXPECT_EQ (bar.parameterIndex, bars[i].parameter) << i;
        EXPECT_EQ (bar.objectType, 17) << i;
        EXPECT_EQ (bar.channel, 2) << i;
        EXPECT_EQ (bar.getStyle(), StsContStyle::drawbar) << i;
        // Drawbars run at 66-pixel steps: the ninth starts at 360 + 66 * 8 = 888.
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (360 + 66 * i, 212, 35, 178)) << i;
        EXPECT_EQ (bar.images[0].getPixelData(), Artwork::get (bars[i].picture).getPixelData()) << i;
        EXPECT_TRUE (bar.hoverReports) << i;
    }

    const int switches[] = { 592, 593, 594, 595, 597, 598, 599, 601, 602 };
    const char* labels[] = { "Brake", "On/Off", "Chor/Vib", "Depth", "On/Off", "Loud/Soft", "Decay F/S", "Pitch H/L", "Key Click" };
    for (int i = 0; i < 9; ++i)
    {
        auto& sw = page->getControl (16 + i);
        EXPECT_EQ (sw.parameterIndex, switches[i]) << i;
        EXPECT_EQ (sw.getLabel(), labels[i]) << i;
        EXPECT_EQ (sw.getStyle(), StsContStyle::textToggle) << i;
        // Switches sit above the drawbars at the same 66-pixel step, from x 350.
        EXPECT_EQ (sw.getBounds(), juce::Rectangle<int> (350 + 66 * i, 130, 52, 34)) << i;
        // Every switch is bound to channel 0 even on channel 3's page.
        EXPECT_EQ (sw.channel, 0) << i;
        EXPECT_EQ (sw.altLitColour, 1) << i;
        EXPECT_EQ (sw.getMaximum(), 127) << i;
    }

    // A drawbar edit on this page reaches the controller for channel 3's controller 24.
    auto& bar = page->getControl (7 + 4);
    // Control 11 is the fifth drawbar, parameter 536.
    bar.setValueAndNotify (100);
    EXPECT_EQ (controller.getParameterLink().getParameterValue (536), 100);
    EXPECT_EQ (bar.getValue(), 100);
    // A switch reports channel 1: channel 3's page shows it only when the controller's event returns.
    auto& sw = page->getControl (16);
    sw.toggle();
    EXPECT_EQ (controller.getParameterLink().getParameterValue (592), 127);
    // The switch sent 127 but still shows 0, having no value of its own until the event returns.
    EXPECT_EQ (sw.getValue(), 0);
    page->updateParameter (592, 127);
    // The returning event for 592 updates the switch.
    EXPECT_EQ (sw.getValue(), 127);
}

TEST_F (ProgramPageFixture, HoverNamesDrawbarsButNotTheChannelControlsAndChainSlotsSendNothing)
{
    show (0);
    page->selectProgramSlot (0, fullDrawbars);
    auto& label = page->getParameterLabel();

    auto& bar = page->getControl (7);
    bar.mouseEnter (mouseAt (bar, 3, 3));
    // Hovering the first drawbar shows the short name of channel 0's controller 12, which must not
    // be empty.
    EXPECT_EQ (label.getText(), controller.getParameterLink().getParameterShortName (ParameterTable::controllerIndex (0, 12)));
    EXPECT_FALSE (label.getText().isEmpty());
    bar.mouseExit (mouseAt (bar, 3, 3));
    // Leaving the control clears the label.
    EXPECT_EQ (label.getText(), "");

    // Level and pan, controls 0 and 1, show no name on hover.
    for (int i : { 0, 1 })
    {
        auto& c = page->getControl (i);
        c.mouseEnter (mouseAt (c, 3, 3));
        EXPECT_EQ (label.getText(), "") << i;
    }

    // The chain slots only show their chains: a click neither stores nor sends anything.
    for (int slot = 0; slot < 3; ++slot)
    {
        auto& c = page->getControl (page->getSlotControlIndex (slot));
        const int before = controller.getParameterLink().getParameterValue (c.parameterIndex);
        // Neither a click nor a set value changes the parameter the slot is bound to.
        click (c, 70, 30);
        c.setValueAndNotify (before + 1);
        EXPECT_EQ (controller.getParameterLink().getParameterValue (c.parameterIndex), before) << slot;
    }
}

TEST_F (ProgramPageFixture, OrganFillerColumnStaysInsideThePicture)
{
    struct Case { int width; bool filler; };
    // The filler exists only past width 1076.
    for (auto c : { Case { 996, false }, Case { 1076, false }, Case { 1077, true }, Case { 1201, true } })
    {
        const auto area = PrgSelClass::organFillerArea (c.width);
        // Worked: width 1201 gives { 1076, 12, 125, 221 }; 1076 and narrower give an empty
        // rectangle.
        EXPECT_EQ (area, c.filler ? juce::Rectangle<int> (1076, 12, c.width - 1076, 221) : juce::Rectangle<int>()) << c.width;
        show (0, c.width);
        page->selectProgramSlot (0, fullDrawbars);
        const auto& img = page->getComposedImage();
        ASSERT_EQ (img.getWidth(), c.width);
        // The organ panel's artwork, whose column 960 the filler is compared with.
        const auto background = Artwork::get (Artwork::Id::organPanel);
        // The plain strip continues the picture to the page's right edge, row for row.
        for (int x : { 1076, c.width - 1 })
        {
            // The narrow cases have no filler to check.
            if (! c.filler || x >= c.width)
                continue;
            for (int row : { 0, 100, 220 })
            {
                // Each filler column must match artwork column 960 on the same row, within 8 in
                // red and green.
                const auto shown = img.getPixelAt (x, 12 + row), source = background.getPixelAt (960, row);
                EXPECT_NEAR (shown.getRed(), source.getRed(), 8) << c.width << " x " << x << " row " << row;
                EXPECT_NEAR (shown.getGreen(), source.getGreen(), 8) << c.width << " x " << x << " row " << row;
            }
        }
        // Above and below the picture the page stays dark.
        EXPECT_EQ (img.getPixelAt (c.width - 1, 5).getARGB(), PrgSelClass::fillColour) << c.width;
        EXPECT_EQ (img.getPixelAt (c.width - 1, 240).getARGB(), PrgSelClass::fillColour) << c.width;
    }
}

TEST_F (ProgramPageFixture, ControlsShowTheCurrentPictureAfterARefreshWhileParked)
{
    show (0);
    page->selectProgramSlot (0, sawLead);
    // The refresh runs while the page is parked small; then the page is shown again.
    page->setSelection (0, fullDrawbars);
    // Parked off screen at 50 by 50, while the armed refresh is still pending.
    page->park ({ -3600, -3000, 50, 50 });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! page->isRefreshArmed(); }));
    ASSERT_EQ (page->getPanelCode(), PrgSelClass::organPanelCode);
    show (0);

    const auto& composed = page->getComposedImage();
    // Shown again, the composed picture is back to the page's 996 width.
    ASSERT_EQ (composed.getWidth(), 996);
    for (int i = 0; i < page->getBoundControlCount(); ++i)
        EXPECT_TRUE (showsPagePicture (page->getControl (i), composed)) << "control " << i;

    // A wider page redraws the picture and the controls follow it.
    show (0, 1201);
    for (int i = 0; i < page->getBoundControlCount(); ++i)
        EXPECT_TRUE (showsPagePicture (page->getControl (i), page->getComposedImage())) << "control " << i;
}

//======================================================================================================
// The program browser

TEST_F (ProgramPageFixture, LcdClickOpensTheBrowserAndCloseOrASecondClickPutsTheDisplayBack)
{
    show (0);
    auto& lcd = page->getLcd();
    // Before any program is selected, the display sits at (50, 34).
    EXPECT_EQ (lcd.getPosition(), juce::Point<int> (50, 34)) << "before the first program";
    page->selectProgramSlot (0, sawLead);
    EXPECT_EQ (lcd.getPosition(), juce::Point<int> (10, 10));

    enum Close { withCloseButton, withLcd };
    for (auto how : { withCloseButton, withLcd, withCloseButton })
    {
        // The session's current page is set to 113 first, so the browser's 122 shows as a change
        // on every pass.
        controller.getSession().recordPage (113);
        click (lcd);
        ASSERT_TRUE (page->isPanelOpen());
        EXPECT_EQ (controller.getSession().getCurrentPage(), 122);
        EXPECT_TRUE (panel().isVisible());
        EXPECT_EQ (panel().getBounds(), page->getLocalBounds());
        EXPECT_EQ (lcd.getPosition(), juce::Point<int> (360, 22));
        EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (0, 0, 274, 510));
        // A higher child index draws on top.
        EXPECT_GT (page->getIndexOfChildComponent (&lcd), page->getIndexOfChildComponent (&panel())) << "the display stays above the browser";

        if (how == withCloseButton)
            click (panel().getCloseButton());
        else
            click (lcd);
        EXPECT_FALSE (page->isPanelOpen());
        EXPECT_FALSE (panel().isVisible());
        // Closing parks the browser off the page.
        EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (-2000, -100, 50, 50));
        EXPECT_EQ (lcd.getPosition(), juce::Point<int> (10, 10));
    }

    // An open browser is opened again over the page when the page comes back.
    click (lcd);
    // The open browser is parked with the page, then shown again at the new size.
    page->park ({ -3600, -3000, 50, 50 });
    show (0, 1100, 580);
    EXPECT_TRUE (page->isPanelOpen());
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 1100, 580));
    EXPECT_EQ (panel().getContentArea(), juce::Rectangle<int> (0, 0, 1100, 598));
    EXPECT_EQ (lcd.getPosition(), juce::Point<int> (360, 22));
}

TEST_F (ProgramPageFixture, BrowserButtonsSitInThePanel)
{
    show (0);
    click (page->getLcd());
    struct Where { const char* caption; juce::Rectangle<int> bounds; bool visible; };
    // Bank buttons in index order, ALL placed above FACTORY and USER.
    const Where where[] = {
        { "FACTORY", { 380, 268, 74, 34 }, true }, { "USER", { 380, 316, 74, 34 }, true }, { "ALL", { 380, 220, 74, 34 }, true },
    };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (panel().getBankButton (i).getCaption(), where[i].caption);
        EXPECT_EQ (panel().getBankButton (i).getBounds(), where[i].bounds) << where[i].caption;
    }
    EXPECT_EQ (panel().getCategoryButton (1).getBounds(), juce::Rectangle<int> (490, 218, 86, 34));
    EXPECT_EQ (panel().getCategoryButton (8).getBounds(), juce::Rectangle<int> (796, 266, 86, 34));
    EXPECT_EQ (panel().getCategoryButton (13).getBounds(), juce::Rectangle<int> (592, 362, 86, 34));
    EXPECT_EQ (panel().getCategoryButton (1).getCaption(), "PIANO");
    EXPECT_EQ (panel().getCategoryButton (0).getCaption(), "- - - - -");

    // The "no category" and FM buttons cannot be reached.
    const auto inside = panel().getLocalBounds();
    EXPECT_FALSE (panel().getCategoryButton (0).isVisible());
    EXPECT_FALSE (inside.intersects (panel().getCategoryButton (14).getBounds()));
    for (int i = 1; i <= 13; ++i)
        EXPECT_TRUE (inside.contains (panel().getCategoryButton (i).getBounds())) << i;
    EXPECT_EQ (panel().findKeypadButton (ProgPanel::idEnter)->getBounds(), juce::Rectangle<int> (891, 125, 44, 34));
    EXPECT_EQ (panel().findKeypadButton (ProgPanel::idPrevious)->getBounds(), juce::Rectangle<int> (653, 125, 44, 34));
    EXPECT_EQ (panel().getCloseButton().getBounds(), juce::Rectangle<int> (838, 518, 60, 36));
}

TEST_F (ProgramPageFixture, FilterButtonsLoadTheirListsAndOnlyTheListsFilterIsLit)
{
    // Program 5000 is the only one past 4096, the only user program.
    copyProgram (sawLead, 5000);   // one user program
    show (0);
    // A reload from the frame selects ALL, whichever filter was set before.
    page->loadList (0, 1);
    EXPECT_EQ (litButtons(), (std::vector<int> { 202 })) << "the frame's reload shows every program: ALL";

    // Reads byte 30 of the program as a signed category.
    auto categoryOf = [this] (int id) { return (int) (int8_t) bank().readByte (id, 30); };
    struct Step { StsBut* button; std::vector<int> lit; int filter, argument; };
    // Filter codes as checked: 1 for a bank with the bank index, 2 for a category with its number,
    // 4 for ALL with 0.
    const Step steps[] = {
        { &panel().getBankButton (0),     { 200 }, 1, 0 },
        { &panel().getCategoryButton (1), { 101 }, 2, 1 },
        { &panel().getBankButton (1),     { 201 }, 1, 1 },
        { &panel().getCategoryButton (4), { 104 }, 2, 4 },
        { &panel().getBankButton (2),     { 202 }, 4, 0 },
        { &panel().getCategoryButton (7), { 107 }, 2, 7 },
    };
    for (const auto& s : steps)
    {
        click (*s.button);
        EXPECT_EQ (litButtons(), s.lit) << s.button->getCaption();
        EXPECT_EQ (panel().getListFilter(), s.filter);
        EXPECT_EQ (panel().getListFilterArgument(), s.argument);
        const auto& ids = list().getIds();
        ASSERT_FALSE (ids.empty()) << s.button->getCaption();
        for (int id : ids)
        {
            if (s.filter == 1)
            {
                // With the bank filter, ids of 4096 and up are listed exactly when the USER bank
                // is chosen.
                EXPECT_EQ (id >= 4096, s.argument == 1) << id;
            }
            if (s.filter == 2)
            {
                EXPECT_EQ (categoryOf (id), s.argument) << id;
            }
            // Every listed id exists in the bank.
            EXPECT_TRUE (bank().hasObject (id)) << id;
        }
    }

    // Reloading the list from the frame (the page shown again) resets the filter, and the light with it.
    page->loadList (0, sawLead);
    EXPECT_EQ (litButtons(), (std::vector<int> { 202 }));
    EXPECT_EQ (list().getSelectedId(), sawLead);
    click (panel().getBankButton (1));
    // The USER bank lists only the copied program.
    ASSERT_EQ (list().getIds(), (std::vector<int> { 5000 }));
}

TEST_F (ProgramPageFixture, KeypadTypesUpToFourDigitsAndEnterChoosesTheProgram)
{
    // A user copy at 1234 gives the keypad a four-digit program to reach.
    copyProgram (sawLead, 1234);
    show (6);
    page->loadList (6, 1);
    // Loading the list sends an event; it is awaited and cleared so only keypad events are
    // counted.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! picks.events.empty(); }));
    picks.events.clear();
    click (page->getLcd());
    auto& lcd = page->getLcd();

    struct Typing { std::vector<int> keys; bool numberMode; const char* shown; };
    // Each typing continues from the state the one before left.
    const Typing typings[] = {
        { { 0, 0, 7 },                   true,  "7" },      // leading zeros are ignored
        { { ProgPanel::idClear },        false, "" },
        { { 9, ProgPanel::idClear, 4 },  true,  "4" },
        { { 5, 6, 7 },                   true,  "4567" },   // continues the number typed so far
        { { 8 },                         true,  "4567" },   // a fifth digit is ignored
        { { ProgPanel::idClear, 1, 2, 3, 4, 5 }, true, "1234" },
    };
    for (const auto& t : typings)
    {
        for (int k : t.keys)
            click (*panel().findKeypadButton (k));
        EXPECT_EQ (lcd.isNumberMode(), t.numberMode);
        if (t.numberMode)
        {
            EXPECT_EQ (lcd.getNumberText(), t.shown);
        }
    }

    // A category filter set first, which Enter must clear.
    click (panel().getCategoryButton (2));
    keys ({ ProgPanel::idEnter });
    EXPECT_EQ (litButtons(), (std::vector<int> { 202 })) << "Enter lists every program again";
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return picks.events.size() >= 2; }));
    // Exactly two events: the list row moves, then the program is chosen.
    ASSERT_EQ (picks.events.size(), 2u);
    EXPECT_EQ (PageEvent::kindOf (picks.events[0]), PageEvent::KIND_ROW_MOVED);
    const auto chosen = picks.events[1];
    EXPECT_EQ (PageEvent::kindOf (chosen), PageEvent::KIND_OBJECT_CHOSEN);
    // The chosen event carries object type 11, channel 6 and the typed number.
    EXPECT_EQ (PageEvent::objectTypeOf (chosen), 11);
    EXPECT_EQ (PageEvent::channelOf (chosen), 6);
    EXPECT_EQ (PageEvent::valueOf (chosen), 1234);

    // Next and previous step through the list as choices.
    picks.events.clear();
    keys ({ ProgPanel::idNext });
    // Next moves the selection one row; the new row's id follows 1234.
    const int after = list().idAtRow (list().getSelectedRow());
    EXPECT_GT (after, 1234);
    keys ({ ProgPanel::idPrevious });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return picks.events.size() >= 4; }));
    std::vector<int> chosenIds;
    for (auto e : picks.events)
        if (PageEvent::kindOf (e) == PageEvent::KIND_OBJECT_CHOSEN)
            chosenIds.push_back (PageEvent::valueOf (e));
    // Next and Previous each send a choice: the next row, then 1234 again.
    EXPECT_EQ (chosenIds, (std::vector<int> { after, 1234 }));

    // A number that no program has chooses nothing, but the list is reset to every program first.
    picks.events.clear();
    click (panel().getCategoryButton (3));
    keys ({ ProgPanel::idClear, 3, 0, 0, 0, ProgPanel::idEnter });
    // The list filter is back to ALL, yet no program 3000 is chosen.
    EXPECT_EQ (panel().getListFilter(), 4);
    // Pumps for 30 ms so any late event would arrive before the check.
    testsupport::pumpFor (30);
    EXPECT_TRUE (picks.events.empty());
}
