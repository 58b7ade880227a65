/*
 * Tests the channel mixer page alone and inside the editor frame. MixerFixture builds a processor
 * and a standalone ChMixerComp. Its tests feed values through mixer->setParameter, drive controls
 * with synthetic clicks and wheel steps, and read back the controller's values, the host
 * listener's notifications and the page's pendingEvents queue. MixerInFrame builds a MainComp from
 * the standard pages, with the controls page swapped for a recording test page. It checks page
 * switching, the program-mode layout, and that a hidden mixer ignores events until it is shown
 * again.
 */
#include <gtest/gtest.h>

#include "Snapshot.h"
#include "TestPages.h"
#include "link/MidiCntrState.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/StandardEditorPages.h"
#include "support/ControllerPump.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"
#include "ui/frame/NameSlot.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsCont.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/pages/MixButt.h"
#include "ui/pages/Mixer_Channel.h"
#include "ui/pages/Vu_Meter.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/StsGrid.h"
#include "ui/pages/ProgPanel.h"
#include "ui/selectors/PrgSelClass.h"
#include "ui/MouseAt.h"

#include <map>
#include <vector>
#include "model/ParameterTable.h"

namespace
{
    // Sends one wheel step at (5, 5). Only deltaY is set, so the sign of dy alone picks the
    // direction the control steps.
    void wheel (juce::Component& c, float dy)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        c.mouseWheelMove (mouseAt (c, 5, 5), w);
    }

    // A press and a release at the same point, with nothing in between, make the click the
    // controls react to.
    void click (juce::Component& c, int x = 5, int y = 5)
    {
        c.mouseDown (mouseAt (c, x, y));
        c.mouseUp (mouseAt (c, x, y));
    }

    // What the host hears of the processor: every automated change by parameter index.
    struct HostEar : juce::AudioProcessorListener
    {
        // Kept in arrival order, so a test can check both how many notifications came and what
        // value each carried.
        std::vector<std::pair<int, float>> changes;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Counts the notifications for one index, so a single edit can be shown to reach the host
        // exactly once.
        int count (int index) const
        {
            int n = 0;
            for (auto& c : changes)
                n += c.first == index ? 1 : 0;
            return n;
        }
    };

    // A processor with a mixer page of its own, as the frame builds it.
    struct MixerFixture : ::testing::Test
    {
        // Member order matters: the folder must exist before the processor is built on it, and the
        // processor before the controller reference and the mixer that use it.
        testsupport::TempFolder home;
        OmbrelAudioProcessor processor { home.folder() };
        MidiCntrState& controller = processor.getController();
        std::unique_ptr<ChMixerComp> mixer = std::make_unique<ChMixerComp> (processor);

        StsCont& control (int channel, int p) { return mixer->getStrip (channel).getControl (p); }
        int entry (int channel, int p) const { return ParameterTable::rowIndex (channel, p); }

        // Lays out an image as the keyboard holds one: the name in the first 20 bytes, padded with
        // spaces; byte 30 holds the category only when size exceeds 30; the rest is zeros. A
        // 30-byte image therefore carries no category.
        void setProgramImage (int channel, const juce::String& name, int size, int category)
        {
            std::vector<uint8_t> image ((size_t) size, 0);
            for (int i = 0; i < 20 && i < size; ++i)
                image[(size_t) i] = (uint8_t) (i < name.length() ? name[i] : ' ');
            if (size > 30)
                image[30] = (uint8_t) category;
            controller.getObjectModel().getProgramEdit (channel).setProgramImage (std::move (image));
        }
    };
}

TEST_F (MixerFixture, StripsSitAtTheMarginOfTheWidth)
{
    struct Case { int width, margin; };
    // The margin is half the width beyond 974, rounded down, or 0 when narrower. For example,
    // (1201 - 974) / 2 = 113, (976 - 974) / 2 = 1, and 944 clamps to 0.
    for (auto c : { Case { 1201, 113 }, Case { 944, 0 }, Case { 973, 0 }, Case { 974, 0 }, Case { 976, 1 }, Case { 996, 11 } })
    {
        mixer->showPage ({ 16, 64, c.width, 646 });
        EXPECT_EQ (mixer->getMargin(), c.margin) << c.width;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (mixer->getStrip (i).getBounds(), juce::Rectangle<int> (c.margin + 61 * i, 62, 58, 582)) << c.width << " strip " << i;
        // The button bar starts at the margin and is capped at 974 wide, the span the 16 strips
        // cover.
        EXPECT_EQ (mixer->getButtonBar().getBounds(), juce::Rectangle<int> (c.margin, 0, juce::jmin (c.width - c.margin, 974), 62));
    }
    // After the last case (width 996, margin 11), strip 15 sits at 11 + 61 * 15 = 926.
    EXPECT_EQ (mixer->getStrip (15).getX(), 926);
}

TEST_F (MixerFixture, ProgramSlotShowsNumberSplitNameAndCategory)
{
    struct Case { int channel, program; const char* name; int size, category; const char* number, *line1, *line2, *categoryText; };
    // Numbers are zero-padded to four digits. A category outside the named ones shows as its
    // number (-3). A 30-byte image has no category byte, so the page shows its text for none.
    const Case cases[] = {
        { 0, 7,    "Grand Piano         ", 64, 1,  "0007", "Grand", "Piano", "PIANO" },
        { 4, 1234, "EP 1 Tine Piano     ", 64, 2,  "1234", "EP 1", "Tine Piano    ", "E. PIANO" },
        { 9, 12,   "Organ",                30, 4,  "0012", "Organ", "", "-----------" },   // image too short for a category
        { 15, 8191, "Choir",               64, -3, "8191", "Choir", "", "-3" },
    };
    for (const auto& c : cases)
    {
        setProgramImage (c.channel, c.name, c.size, c.category);
        mixer->setParameter (entry (c.channel, ParameterTable::rowProgram), c.program);
        auto& button = mixer->getButtonBar().getChannelButton (c.channel);
        EXPECT_EQ (button.numberText, c.number) << c.name;
        EXPECT_EQ (button.nameLine1, c.line1) << c.name;
        // Trailing spaces are trimmed before comparing, so the second line's padding does not
        // count.
        EXPECT_EQ (button.nameLine2.trimEnd(), juce::String (c.line2).trimEnd()) << c.name;
        EXPECT_EQ (mixer->getStrip (c.channel).getCategoryPlate().categoryText, c.categoryText) << c.name;
    }
}

TEST_F (MixerFixture, ParameterValuesReachTheirControlAndNothingElse)
{
    // Only channel 3's level control should move. Channel 2's check shows the entry is not spread
    // to other strips.
    mixer->setParameter (entry (3, ParameterTable::rowLevel), -12);
    EXPECT_EQ (control (3, ParameterTable::rowLevel).getValue(), -12);
    EXPECT_EQ (control (3, ParameterTable::rowLevel).getValueText(), controller.getParameterLink().getParameterValueText (entry (3, ParameterTable::rowLevel), -12));
    EXPECT_NE (control (2, ParameterTable::rowLevel).getValue(), -12);

    // Entries outside the page's reach change nothing.
    for (int index : { -1, ParameterTable::controllerIndex (0, 5), 100000, entry (3, ParameterTable::rowProgramLow) })
        mixer->setParameter (index, 1);
    EXPECT_EQ (control (3, ParameterTable::rowLevel).getValue(), -12);
}

TEST_F (MixerFixture, EffectChainWheelStepsWithinTheTableRangeAndPostsTheStripEvent)
{
    HostEar ear;
    processor.addListener (&ear);
    struct Case { int shown; float delta; int sent; };
    // The wheel stays within 0..8192. A step past either end (8192 up, 0 down) changes nothing and
    // posts nothing, while 8191 up reaches 8192 and 1 down reaches 0.
    const Case cases[] = { { 8192, 1.0f, -1 }, { 0, -1.0f, -1 }, { 5, 1.0f, 6 }, { 8191, 1.0f, 8192 }, { 1, -1.0f, 0 } };
    for (const auto& c : cases)
    {
        mixer->setParameter (entry (3, ParameterTable::rowInsertChain), c.shown);
        // Both queues are cleared per case, so each case counts only its own wheel step.
        mixer->pendingEvents.clear();
        ear.changes.clear();
        wheel (control (3, ParameterTable::rowInsertChain), c.delta);
        if (c.sent < 0)
        {
            EXPECT_TRUE (mixer->pendingEvents.empty()) << c.shown;
            EXPECT_TRUE (ear.changes.empty()) << c.shown;
            continue;
        }
        EXPECT_EQ (controller.getParameterLink().getParameterValue (entry (3, ParameterTable::rowInsertChain)), c.sent);
        EXPECT_EQ (control (3, ParameterTable::rowInsertChain).getValue(), c.sent);
        ASSERT_EQ (ear.count (entry (3, ParameterTable::rowInsertChain)), 1) << c.shown;
        ASSERT_EQ (mixer->pendingEvents.size(), 1u);
        const auto e = mixer->pendingEvents.front();
        EXPECT_EQ (PageEvent::kindOf (e), PageEvent::KIND_STRIP_CLICKED);
        // Bits 16..31 of the event hold the slot type * 16 + the channel. The insert chain is type
        // 0, so channel 3 gives 3.
        EXPECT_EQ ((int) (((uint64_t) e >> 16) & 0xFFFF), 3);   // type 0 (insert) * 16 + channel 3
        EXPECT_EQ (PageEvent::argumentOf (e), 0);
        EXPECT_EQ (PageEvent::valueOf (e), 0);
    }
    processor.removeListener (&ear);
}

TEST_F (MixerFixture, OutputSwitchStepsBetweenPrgAndPre)
{
    mixer->setParameter (entry (6, ParameterTable::rowAux1Out), 0);
    // The switch toggles between 0 (PRG) and 1 (PRE) on each click, writing the value through to
    // the controller.
    click (control (6, ParameterTable::rowAux1Out));
    EXPECT_EQ (controller.getParameterLink().getParameterValue (entry (6, ParameterTable::rowAux1Out)), 1);
    EXPECT_EQ (control (6, ParameterTable::rowAux1Out).getValue(), 1);
    EXPECT_EQ (control (6, ParameterTable::rowAux1Out).valueCaptions[1], "PRE");
    click (control (6, ParameterTable::rowAux1Out));
    EXPECT_EQ (controller.getParameterLink().getParameterValue (entry (6, ParameterTable::rowAux1Out)), 0);
    EXPECT_EQ (control (6, ParameterTable::rowAux1Out).valueCaptions[0], "PRG");
    EXPECT_TRUE (mixer->pendingEvents.empty()) << "only effect-chain slots post strip events";
}

TEST_F (MixerFixture, ChannelButtonClicksReachThePageQueueAndPlateClicksAreDropped)
{
    // Two clicks on the same channel button must give two queued events, not one merged event.
    click (mixer->getButtonBar().getChannelButton (5));
    click (mixer->getButtonBar().getChannelButton (5));
    for (int i = 0; i < 40; ++i)
        click (mixer->getStrip (i % 16).getCategoryPlate());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return mixer->pendingEvents.size() == 2; }));
    // Keeps pumping after the two events arrive, so a late extra event would still be caught by
    // the size check below.
    testsupport::pumpFor (20);
    for (auto e : mixer->pendingEvents)
    {
        EXPECT_EQ (PageEvent::kindOf (e), PageEvent::KIND_STRIP_CLICKED);
        EXPECT_EQ ((int) (((uint64_t) e >> 16) & 0xFFFF), 181);   // program list kind 11 * 16 + channel 5
    }
    EXPECT_EQ (mixer->pendingEvents.size(), 2u);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE (mixer->getStrip (i).getCategoryPlate().getPendingEvents().empty()) << i;
    EXPECT_TRUE (mixer->getButtonBar().getChannelButton (5).getPendingEvents().empty());
}

TEST_F (MixerFixture, MeterHoldsTheHigherVelocityAndDecaysToZeroOnTheTwelfthTick)
{
    auto& meter = mixer->getStrip (2).getMeter();
    // The higher raise holds: 60 after 100 leaves the meter at 100.
    mixer->raiseMeter (2, 100);
    mixer->raiseMeter (2, 60);
    EXPECT_EQ (mixer->getMeterLevel (2), 100);
    EXPECT_TRUE (meter.isDecaying());

    std::vector<int> levels;
    for (int tick = 0; tick < 12; ++tick)
    {
        meter.timerCallback();
        levels.push_back (meter.getLevel());
    }
    // Each tick takes 8 off, 100 down to 12. The twelfth tick ends at 0, not 4, and stops the
    // decay.
    EXPECT_EQ (levels, (std::vector<int> { 92, 84, 76, 68, 60, 52, 44, 36, 28, 20, 12, 0 }));
    EXPECT_FALSE (meter.isDecaying());

    mixer->raiseMeter (2, 40);
    meter.timerCallback();
    // After one tick from 40 the level is 32, so raising it to the same 32 still counts as a new
    // hit.
    mixer->raiseMeter (2, 32);   // equal to the level: restarts the decay
    EXPECT_TRUE (meter.isDecaying());
    EXPECT_EQ (mixer->getMeterLevel (2), 32);
}

// The frame with the real mixer page; the other pages are stand-ins that record what they are asked.
struct MixerInFrame : ::testing::Test
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    MidiCntrState& controller = processor.getController();
    testpages::Log log;
    std::unique_ptr<MainComp> main;

    MixerInFrame()
    {
        auto pages = standardEditorPages();
        // The controls page is replaced by a test page that records into log. Switching to it
        // hides the mixer without loading the real controls page.
        pages.addPage (EditorPages::pageControls, AppBar::cmdControls, [this] (EditorHost&) { return std::make_unique<testpages::Controls> (log); });
        main = std::make_unique<MainComp> (processor, pages);
        // Waits until the controller's start-up events reach the frame, so tests start from a
        // settled page.
        EXPECT_TRUE (testsupport::pumpUntilEventsDelivered (controller, *main));
    }

    ChMixerComp& mixer() { return dynamic_cast<ChMixerComp&> (*main->getMixer()); }
};

TEST_F (MixerInFrame, ChannelButtonOpensTheProgramPageForItsChannel)
{
    ASSERT_EQ (controller.getSession().getCurrentPage(), ChMixerComp::pageCode);
    ASSERT_EQ (controller.getPlayingMode(), 1);
    // The program is chosen before the click, so the page opened for channel 5 has a known program
    // to show.
    main->selectProgramForChannel (5, 19, ObjectChoice::Report::asEvent);   // "Saw Lead"
    auto& button = mixer().getButtonBar().getChannelButton (5);
    click (button);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return main->getProgramPage() != nullptr && main->getProgramPage()->isVisible(); }));
    auto& page = dynamic_cast<PrgSelClass&> (*main->getProgramPage());
    EXPECT_EQ (controller.getMidiChannel(), 5);
    EXPECT_TRUE (mixer().pendingEvents.empty());
    EXPECT_EQ (page.getPageChannel(), 5);
    EXPECT_EQ (controller.getSession().getCurrentPage(), PrgSelClass::pageCode);
    EXPECT_EQ (controller.getSession().getPreviousPage(), ChMixerComp::pageCode);

    // In program mode the mixer stays in view as a strip above the page.
    const int W = main->getWidth(), H = main->getHeight();
    EXPECT_TRUE (mixer().isVisible());
    // The mixer shrinks to its 62-pixel button bar at (16, 64). The program page starts just
    // below, at 64 + 62 = 126.
    EXPECT_EQ (mixer().getBounds(), juce::Rectangle<int> (16, 64, W - 32, 62));
    EXPECT_EQ (page.getPosition(), juce::Point<int> (16, 126));
    EXPECT_EQ (page.getWidth(), W - 32);
    EXPECT_GE (page.getBottom(), H - 24);

    // The page lists every program with the channel's own selected, and shows it after its refresh.
    EXPECT_EQ (page.getProgramPanel().getList().getSelectedId(), 19);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return page.getPageProgram() == 19; }));
    EXPECT_EQ (page.getLcd().getNameText().trimEnd(), "Saw Lead");
    EXPECT_EQ (page.getLcd().infoText2, "Ch. 6");
    EXPECT_EQ (controller.getParameterLink().getParameterValue (ParameterTable::rowIndex (5, ParameterTable::rowProgram)), 19);
}

TEST_F (MixerInFrame, HiddenPageHearsNothingAndIsRefreshedWhenShown)
{
    const int level = ParameterTable::rowIndex (2, ParameterTable::rowLevel);
    controller.postParameterEvent (level, -30);
    // The event is posted before the table holds -30. The pump waits until the strip shows the
    // value, whichever of the two it reads.
    controller.getParameterTable().setValue (level, -30);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return mixer().getStrip (2).getControl (10).getValue() == -30; }));

    main->handleAppBarCommand (MainComp::cmdControls);
    ASSERT_FALSE (mixer().isVisible());
    // The table gets 6 while the page is hidden. The value the page shows when it comes back must
    // come from the table, not from the missed event.
    controller.getParameterTable().setValue (level, 6);
    controller.postParameterEvent (level, 6);
    controller.postEvent (0x90020064u);   // note on, channel 3, velocity 100
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller, *main));
    EXPECT_EQ (mixer().getStrip (2).getControl (10).getValue(), -30);
    // The note-on went by while the mixer was hidden, so its meter never rose.
    EXPECT_EQ (mixer().getMeterLevel (2), 0);

    main->handleAppBarCommand (MainComp::cmdMixer);
    EXPECT_TRUE (mixer().isVisible());
    // Showing the page again re-reads the table at once, without waiting for an event.
    EXPECT_EQ (mixer().getStrip (2).getControl (10).getValue(), 6);
    controller.postEvent (0x90020064u);
    // Once visible, the same note-on reaches the meter again.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return mixer().getMeterLevel (2) > 0; }));
}
