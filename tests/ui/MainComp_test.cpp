#include <gtest/gtest.h>

#include "model/ParameterTable.h"
#include "Snapshot.h"
#include "TestPages.h"
#include "link/MidiEventCode.h"
#include "store/DataFolder.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "support/ControllerPump.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"
#include "ui/frame/PageEvent.h"
#include "X11Session.h"

namespace
{
    struct Frame : ::testing::Test
    {
        testsupport::TempFolder home;
        std::unique_ptr<OmbrelAudioProcessor> processor = std::make_unique<OmbrelAudioProcessor> (home.folder());
        testpages::Log log;
        std::unique_ptr<OmbrelAudioProcessorEditor> editor;

        MidiCntrState& controller() { return processor->getController(); }
        MainComp& main() { return *editor->getMainComp(); }

        void SetUp() override
        {
            controller().getSession().setAboutShown (1);
        }

        MainComp& open (bool withAbout = false)
        {
            editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor, testpages::make (log, withAbout));
            settle();
            return main();
        }

        void TearDown() override
        {
            editor.reset();
            testsupport::pumpFor (2);
        }

        // Until the editor has taken every event posted so far, and what it posted in turn: what a test
        // then drains from the controller is what it did itself.
        void settle()
        {
            ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), main()));
        }

        void tab (int index)
        {
            main().getAppBar()->getTab (index)->notifyListeners();
            settle();
        }

        // Posts the events and drains them now, as the controller's watcher would on its next look.
        void deliver (std::initializer_list<uint32_t> codes)
        {
            for (auto c : codes)
                controller().postEvent (c);
            main().stateChanged();
            main().handleUpdateNowIfNeeded();
        }

        void deliverParameter (int index, int value)
        {
            controller().postParameterEvent (index, value);
            main().stateChanged();
            main().handleUpdateNowIfNeeded();
        }

        testpages::Mixer& mixer() { return *dynamic_cast<testpages::Mixer*> (main().getMixer()); }
        testpages::KeyboardStrip& strip() { return *dynamic_cast<testpages::KeyboardStrip*> (main().getKeyboardStrip()); }

        // Which pages are visible, and where.
        std::string visiblePages()
        {
            std::string s;
            auto add = [&s] (const char* name, juce::Component* c)
            {
                if (c != nullptr && c->isVisible())
                    s += std::string (s.empty() ? "" : " ") + name + "@" + testpages::str (c->getBounds());
            };
            add ("mixer", main().getMixer());
            add ("controls", main().getControls());
            add ("program", main().getProgramPage());
            add ("multi", main().getMultiPage());
            return s;
        }
    };

    constexpr int PROGRAM = 0, MULTI = 1, MIDI = 2, KEYS = 3, MIXER = 4, CONTROLS = 5, ABOUT = 6;
}

TEST_F (Frame, OpensWithMixerInThePageAreaAboveTheFooter)
{
    open();
    EXPECT_TRUE (main().isBuilt());
    EXPECT_EQ (main().getBounds(), juce::Rectangle<int> (0, 0, 1028, 730));
    EXPECT_EQ (visiblePages(), "mixer@16,64,996,646");
    EXPECT_EQ (main().getFooter()->getBounds(), juce::Rectangle<int> (16, 710, 996, 20));
    EXPECT_EQ (main().getAppBar()->getBounds(), juce::Rectangle<int> (16, 0, 996, 64));
    EXPECT_EQ (main().getSide (0)->getBounds(), juce::Rectangle<int> (0, 0, 16, 730));
    EXPECT_EQ (main().getSide (1)->getBounds(), juce::Rectangle<int> (1012, 0, 16, 730));
    EXPECT_EQ (controller().getSession().getCurrentPage(), 113);
    EXPECT_FALSE (strip().isVisible());
    EXPECT_EQ (controller().getSettings()[6], "1028");
    EXPECT_EQ (controller().getSettings()[7], "730");
}

TEST_F (Frame, EditorEventsReachTheirWidgets)
{
    open();
    controller().getSession().setMidiChannel (2);
    tab (CONTROLS);
    log.calls.clear();

    struct Case { uint32_t code; std::vector<std::string> expect; };
    const Case cases[] = {
        // A note on shows on the mixer's meter only while the mixer is shown; controls are shown now.
        { MidiEventCode::pack (0x90, 2, 60, 100), {} },
        // Pitch bend on the current channel: the wheel and the CONTROLS page.
        { MidiEventCode::packPitchBend (2, 0x7F, 0x7F), { "strip.bend 127", "controls.bend 2 127" } },
        // On another channel: the wheel stays, the CONTROLS page still follows.
        { MidiEventCode::packPitchBend (5, 0, 64), { "controls.bend 5 64" } },
        // The modulation wheel follows controller 1; controller 7 changes nothing.
        { MidiEventCode::pack (0xB0, 2, 1, 90), { "strip.mod 90", "controls.mod 2 90" } },
        { MidiEventCode::pack (0xB0, 2, 7, 90), {} },
        { MidiEventCode::pack (0x80, 2, 60, 0), {} },
        { MidiEventCode::pack (0xC0, 3, 0, 5), {} },
        // A mode change refreshes the tabs, the CONTROLS page and the mixer's programs.
        { MidiEventCode::pack (0x0B, 0, 0, 0), { "controls.refresh", "mixer.refresh" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << std::hex << c.code);
        log.calls.clear();
        deliver ({ c.code });
        EXPECT_EQ (log.calls, c.expect);
    }

    // Status events set the footer.
    controller().getConnection().setModelName ("TZ5");
    deliver ({ MidiEventCode::pack (0x04, 0, 0, 0) });
    EXPECT_EQ (main().getFooter()->getStatusText(), "OFF-LINE");
    deliver ({ MidiEventCode::pack (0x03, 0, 0, 0) });
    EXPECT_EQ (main().getFooter()->getStatusText(), "TZ5: ON-LINE");
}

// A page the frame does not know, joined with its addPage line alone: its tab shows it, and it hears
// what it asks for of the controller's events through the editor's routes, a mode change's refresh
// among them.
TEST_F (Frame, APageAddedThroughTheTableAloneShowsTheControllersEvents)
{
    constexpr int eventsPage = 500, eventsTab = 4242;
    auto pages = testpages::make (log);
    pages.addPage (eventsPage, eventsTab, [this] (EditorHost&) { return std::make_unique<testpages::EventPage> (log); });
    editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor, std::move (pages));
    settle();

    main().handleAppBarCommand (eventsTab);
    ASSERT_NE (main().getPage (eventsPage), nullptr);
    EXPECT_TRUE (main().getPage (eventsPage)->isVisible());
    EXPECT_EQ (controller().getSession().getCurrentPage(), eventsPage);

    log.calls.clear();
    deliverParameter (ParameterTable::controllerIndex (0, 7), 100);   // the controller group, which it shows
    deliverParameter (11, 5);          // the channel group, which it does not
    deliver ({ MidiEventCode::pack (0x90, 2, 60, 100), MidiEventCode::pack (0x0B, 0, 0, 0) });
    std::vector<std::string> heard;
    for (const auto& call : log.calls)
        if (call.rfind ("events.", 0) == 0)
            heard.push_back (call);
    EXPECT_EQ (heard, (std::vector<std::string> { "events.param 263 100", "events.editor 144 2 60 100", "events.refresh",
                                                  "events.editor 11 0 0 0" }));
}

TEST_F (Frame, NoteOnRaisesTheMeterButALowerVelocityLeavesIt)
{
    open();
    log.calls.clear();
    deliver ({ MidiEventCode::pack (0x90, 4, 60, 80), MidiEventCode::pack (0x90, 4, 62, 50),
               MidiEventCode::pack (0x90, 4, 64, 80), MidiEventCode::pack (0x90, 9, 64, 0) });
    EXPECT_EQ (log.calls, (std::vector<std::string> { "mixer.meter 4 80", "mixer.meter 4 80", "mixer.meter 9 0" }));
    EXPECT_EQ (mixer().getMeterLevel (4), 80);
}

TEST_F (Frame, ParameterEventsAreDecodedAndRoutedByGroup)
{
    open();
    tab (PROGRAM);   // mixer strip and program page shown
    log.calls.clear();

    struct Case { int index; int raw; std::vector<std::string> expect; };
    const Case cases[] = {
        { 11, 0x8001, { "mixer.param 11 32769", "program.param 11 32769" } },
        { 9, 0x8002, { "mixer.param 9 -32766", "program.param 9 -32766" } },
        { 10, 0xFFFF, { "mixer.param 10 -1", "program.param 10 -1" } },
        { ParameterTable::controllerIndex (0, 7), 100, { "program.param 263 100" } },                  // CONTROLS is not shown
        { ParameterTable::aux1Override, 5, {} },                                                  // a global entry
        { 4000, 5, {} },                                                  // beyond the table
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        log.calls.clear();
        deliverParameter (c.index, c.raw);
        EXPECT_EQ (log.calls, c.expect);
    }

    // A kind other than 1 is skipped.
    log.calls.clear();
    controller().postPackedParameterEvent (ParameterEvent::packWithKind (2, 11, 0, 5));
    deliver ({});
    controller().postEvent (0);
    main().handleUpdateNowIfNeeded();
    EXPECT_TRUE (log.calls.empty());

    tab (CONTROLS);
    log.calls.clear();
    deliverParameter (ParameterTable::controllerIndex (0, 7), 100);
    EXPECT_EQ (log.calls, (std::vector<std::string> { "controls.param 263 100" }));
}

TEST_F (Frame, TwoModeEventsWithin25msGiveOneCheck)
{
    open();
    tab (CONTROLS);
    ASSERT_TRUE (main().controlsShown);

    // The keyboard switched to multi elsewhere while the editor is in program mode: the multi page,
    // as its tab shows it, once.
    controller().getParameterTable().setValue (ParameterTable::playingMode, 2);
    log.calls.clear();
    deliverParameter (ParameterTable::playingMode, 2);
    deliverParameter (ParameterTable::playingMode, 2);
    EXPECT_EQ (main().getPendingParameter(), ParameterTable::playingMode);
    EXPECT_TRUE (main().isTimerRunning());
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! main().isTimerRunning(); }));
    EXPECT_EQ (log.count ("multi.show "), 1);
    EXPECT_EQ (visiblePages(), "multi@16,64,996,646");
    EXPECT_EQ (main().getMode(), 2);
    EXPECT_EQ (main().getPendingParameter(), 0);

    // Equal to the editor's own mode: the current page stays.
    tab (CONTROLS);
    log.calls.clear();
    deliverParameter (ParameterTable::playingMode, 2);
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! main().isTimerRunning(); }));
    EXPECT_EQ (log.count ("multi.show "), 0);
    EXPECT_TRUE (main().controlsShown);

    // Back to program mode elsewhere: the program page under the mixer strip, as PROGRAM shows them.
    controller().getParameterTable().setValue (ParameterTable::playingMode, 1);
    deliverParameter (ParameterTable::playingMode, 1);
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! main().isTimerRunning(); }));
    EXPECT_EQ (visiblePages(), "mixer@16,64,996,62 program@16,126,996,584");
    EXPECT_EQ (main().getMode(), 1);
}

TEST_F (Frame, PageVisibilityAfterTabSequences)
{
    open();
    struct Step { int tab; std::string visible; int current, previous; };
    const Step programMode[] = {
        { CONTROLS, "controls@16,64,996,646", 111, 113 },
        { PROGRAM, "mixer@16,64,996,62 program@16,126,996,584", 122, 113 },
        { MIXER, "mixer@16,64,996,646", 113, 113 },
        { CONTROLS, "controls@16,64,996,646", 111, 113 },
        { MIXER, "mixer@16,64,996,646", 113, 111 },
        // Multi mode: the multi page alone, recorded as page 123.
        { MULTI, "multi@16,64,996,646", 123, 113 },
        { CONTROLS, "controls@16,64,996,646", 111, 123 },
        { MULTI, "multi@16,64,996,646", 123, 111 },
        { MIXER, "mixer@16,64,996,646", 113, 123 },
    };
    for (const auto& s : programMode)
    {
        SCOPED_TRACE (s.tab);
        tab (s.tab);
        EXPECT_EQ (visiblePages(), s.visible);
        EXPECT_EQ (controller().getSession().getCurrentPage(), s.current);
        EXPECT_EQ (controller().getSession().getPreviousPage(), s.previous);
    }

    // Parked pages sit off-screen at 50 x 50.
    EXPECT_EQ (main().getControls()->getBounds(), juce::Rectangle<int> (-2000, -2000, 50, 50));
    EXPECT_EQ (main().getProgramPage()->getBounds(), juce::Rectangle<int> (-3600, -3000, 50, 50));
    EXPECT_EQ (main().getMultiPage()->getBounds(), juce::Rectangle<int> (-3800, -3000, 50, 50));
    EXPECT_EQ (controller().getPlayingMode(), 2);
    EXPECT_TRUE (main().getAppBar()->getTab (MULTI)->isSelected());
    EXPECT_FALSE (main().getAppBar()->getTab (PROGRAM)->isSelected());
}

TEST_F (Frame, ProgramTabOpensTheCurrentChannelsProgramPage)
{
    open();
    controller().getSession().setMidiChannel (2);
    controller().getParameterTable().setValue (ParameterTable::rowIndex (2, ParameterTable::rowProgram), 0);   // no program yet: the page opens on program 1
    tab (PROGRAM);
    EXPECT_TRUE (log.has ("program.list 2 1"));
    EXPECT_TRUE (log.has ("program.show 2 16,126,996,584"));
    EXPECT_TRUE (controller().isInputPaused());
    EXPECT_TRUE (main().getAppBar()->getTab (PROGRAM)->isSelected());

    // A program picked on the page goes to the channel; 0 is ignored.
    log.calls.clear();
    main().prgSelChanged (PageEvent::make (14, 11, 11, 2, 57));
    main().prgSelChanged (PageEvent::make (14, 11, 11, 2, 0));
    main().prgSelChanged (PageEvent::make (7, 11, 3, 2, 57));    // not the program list
    EXPECT_EQ (log.calls, (std::vector<std::string> { "program.select 2 57" }));
    const auto events = controller().drainParameterEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (ParameterEvent::indexOf (events[0]), ParameterTable::rowIndex (2, ParameterTable::rowProgram));
    EXPECT_EQ (ParameterEvent::valueOf (events[0]), 57);
}

TEST_F (Frame, MixerStripClickOpensThatChannelsProgramPage)
{
    open();
    controller().getParameterTable().setValue (ParameterTable::rowIndex (5, ParameterTable::rowProgram), 300);
    mixer().post (PageEvent::make (12, 0, 3, 7, 0));    // an effect slot: only the channel follows
    settle();
    EXPECT_EQ (controller().getMidiChannel(), 7);
    EXPECT_EQ (visiblePages(), "mixer@16,64,996,646");

    mixer().post (PageEvent::make (12, 0, 11, 5, 0));
    settle();
    EXPECT_EQ (controller().getMidiChannel(), 5);
    EXPECT_TRUE (log.has ("program.list 5 300"));
    EXPECT_EQ (visiblePages(), "mixer@16,64,996,62 program@16,126,996,584");
    EXPECT_TRUE (mixer().pendingEvents.empty());
}

TEST_F (Frame, MultiSelectionReachesTheMultiPageAndZeroIsIgnored)
{
    open();
    tab (MULTI);
    log.calls.clear();
    main().stpSelChanged (PageEvent::make (14, 114, 114, 0, 12));
    main().stpSelChanged (PageEvent::make (14, 114, 114, 0, 0));
    EXPECT_EQ (log.calls, (std::vector<std::string> { "multi.showMulti 12" }));
    EXPECT_EQ (controller().getSession().getSelectedMulti(), 12);
    const auto events = controller().drainParameterEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (ParameterEvent::indexOf (events[0]), ParameterTable::currentMulti);
}

TEST_F (Frame, TabWhileSetupOverlayIsOpenOnlyClosesIt)
{
    open();
    tab (MIDI);
    ASSERT_TRUE (main().setupOpen);
    auto* overlay = dynamic_cast<testpages::SetupOverlay*> (main().getSetupOverlay());
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 1028, 730));
    EXPECT_TRUE (log.has ("setup.fill"));

    // The overlay's status follows the link events too.
    deliver ({ MidiEventCode::pack (0x04, 0, 0, 0) });
    EXPECT_EQ (overlay->status, "OFF-LINE");

    // Closing it keeps the chosen ports for the next start.
    home.folder().portFile().deleteFile();
    tab (CONTROLS);
    EXPECT_FALSE (main().setupOpen);
    EXPECT_EQ (main().getSetupOverlay(), nullptr);
    EXPECT_EQ (visiblePages(), "mixer@16,64,996,646");
    EXPECT_TRUE (home.folder().portFile().existsAsFile());
    tab (CONTROLS);
    EXPECT_EQ (visiblePages(), "controls@16,64,996,646");
}

TEST_F (Frame, SetupOkClosesAfterTheButtonHandlerReturns)
{
    open();
    tab (MIDI);
    auto* overlay = dynamic_cast<testpages::SetupOverlay*> (main().getSetupOverlay());
    overlay->listener->midiSetupChanged (203, 0);
    // Still there while the overlay's own handler runs.
    EXPECT_EQ (main().getSetupOverlay(), overlay);
    settle();
    EXPECT_EQ (main().getSetupOverlay(), nullptr);

    // The link options go to the controller and the settings.
    while (controller().getSettings().size() < 87)
        controller().getSettings().add ("0");
    tab (MIDI);
    main().midiSetupChanged (206, 2);
    EXPECT_FALSE (controller().isClockOn());
    EXPECT_EQ (controller().getSettings()[43], "0");
    main().midiSetupChanged (206, 1);
    EXPECT_TRUE (controller().isClockOn());
    EXPECT_EQ (controller().getSettings()[43], "1");

    // RECEIVE DATA closes the overlay and opens the transfer window below the tab bar.
    main().midiSetupChanged (2012, 0);
    settle();
    EXPECT_FALSE (main().setupOpen);
    ASSERT_TRUE (main().transferOpen);
    EXPECT_EQ (main().getTransferWindow()->getY(), 64);
    EXPECT_TRUE (log.has ("transfer.mode 2012"));
}

TEST_F (Frame, TabWhileTransferWindowIsOpenIsIgnored)
{
    open();
    main().openTransferWindow (true, 2013);
    ASSERT_TRUE (main().transferOpen);
    tab (CONTROLS);
    tab (MIDI);
    EXPECT_EQ (visiblePages(), "mixer@16,64,996,646");
    EXPECT_FALSE (main().setupOpen);

    auto* w = main().getTransferWindow();
    w->closeCode = 1111;
    w->sendChangeMessage();
    settle();
    EXPECT_FALSE (main().transferOpen);
    EXPECT_EQ (main().getTransferWindow(), nullptr);
    tab (CONTROLS);
    EXPECT_EQ (visiblePages(), "controls@16,64,996,646");
}

TEST_F (Frame, KeysTogglesTheStripInFrontOfThePages)
{
    open();
    tab (KEYS);
    EXPECT_TRUE (controller().getSession().isKeyboardShown());
    EXPECT_TRUE (strip().isVisible());
    EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (16, 558, 996, 172));
    tab (KEYS);
    EXPECT_FALSE (strip().isVisible());
    tab (CONTROLS);
    tab (KEYS);
    EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (16, 558, 996, 172));
    auto& children = main().getChildren();
    const auto stripAt = std::find (children.begin(), children.end(), &strip()) - children.begin();
    const auto controlsAt = std::find (children.begin(), children.end(), main().getControls()) - children.begin();
    EXPECT_GT (stripAt, controlsAt);

    // The strip's wheels and octave buttons report to the controller and the CONTROLS page.
    log.calls.clear();
    strip().modValue = 33;
    strip().mod.sendChangeMessage();
    strip().octaveValue = 5;
    strip().octave.sendChangeMessage();
    settle();
    EXPECT_TRUE (log.has ("controls.mod 0 33"));
    EXPECT_EQ (controller().getKeyboardOctave(), 5);

    // A second editor shows the strip as it was left.
    editor.reset();
    open();
    EXPECT_TRUE (strip().isVisible());
}

TEST_F (Frame, AboutPanelOnlyOnTheFirstEditorAndClosesOnItsOwn)
{
    controller().getSession().setAboutShown (0);
    open (true);
    ASSERT_NE (main().getAbout(), nullptr);
    EXPECT_TRUE (main().getAbout()->isVisible());
    EXPECT_TRUE (log.has ("about.open 2000"));
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return main().getAbout() == nullptr; }));

    // The ABOUT tab toggles it, with no timer.
    tab (ABOUT);
    EXPECT_TRUE (log.has ("about.open 0"));
    ASSERT_NE (main().getAbout(), nullptr);
    tab (ABOUT);
    EXPECT_EQ (main().getAbout(), nullptr);

    editor.reset();
    log.calls.clear();
    open (true);
    EXPECT_EQ (main().getAbout(), nullptr);
    EXPECT_EQ (log.count ("about.open"), 0);
}

TEST_F (Frame, ResizeLaysOutAgainAndKeepsTheSize)
{
    open();
    controller().getSettings().clear();
    for (int i = 0; i < 6; ++i)
        controller().getSettings().add ("x");
    editor->setSize (900, 600);
    EXPECT_EQ (controller().getSettings().size(), 8);
    EXPECT_EQ (controller().getSettings()[6], "900");
    EXPECT_EQ (controller().getSettings()[7], "600");
    // Smaller than the default size: the picture is laid out 730 high and as wide as the editor's
    // shape gives (900 x 600 at 600 / 730), and shown scaled down to fill the editor.
    EXPECT_EQ (main().getBounds(), juce::Rectangle<int> (0, 0, 1095, 730));
    EXPECT_EQ (editor->getLocalArea (&main(), main().getLocalBounds()), editor->getLocalBounds());
    EXPECT_EQ (visiblePages(), "mixer@16,64,1063,646");
    EXPECT_EQ (main().getFooter()->getBounds(), juce::Rectangle<int> (16, 710, 1063, 20));
    EXPECT_EQ (main().getSide (1)->getBounds(), juce::Rectangle<int> (1079, 0, 16, 730));
    EXPECT_EQ (editor->getCorner()->getBounds(), juce::Rectangle<int> (884, 584, 16, 16));

    // The next editor opens at the last size.
    editor.reset();
    EXPECT_EQ (processor->editorWidth, 900);
    EXPECT_EQ (processor->editorHeight, 600);
    open();
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 600);

    // The corner's limits.
    auto r = juce::Rectangle<int> (0, 0, 100, 50);
    editor->getLimits().checkBounds (r, editor->getBounds(), juce::Rectangle<int> (0, 0, 4000, 4000), false, false, true, true);
    EXPECT_EQ (r.getWidth(), 452);
    EXPECT_EQ (r.getHeight(), 150);
    r = { 0, 0, 5000, 5000 };
    editor->getLimits().checkBounds (r, editor->getBounds(), juce::Rectangle<int> (0, 0, 4000, 4000), false, false, true, true);
    EXPECT_EQ (r.getWidth(), 1233);
    EXPECT_EQ (r.getHeight(), 1092);
}

TEST_F (Frame, FooterShowsOfflineForTheRequestAndTheModelLineAfterTheReply)
{
    open();
    // The request sent while the editor was built shows without waiting for another event, so a
    // reply that comes before the editor has registered is never lost either.
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return main().getFooter()->getStatusText() == "OFF-LINE"; }));

    controller().getConnection().setModelName ("TZ5 88");
    controller().postEvent (MidiEventCode::pack (MidiEventCode::KIND_CONNECTED, 0, 0, 0));
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return main().getFooter()->getStatusText() == "TZ5 88: ON-LINE"; }));

    // Posts from other threads are drained on the message thread.
    std::thread t ([this] { controller().getConnection().pollKeyboard(); });
    t.join();
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return main().getFooter()->getStatusText() == "OFF-LINE"; }));
}

TEST_F (Frame, LibraryWindowClosedWithItsCodeIsGoneAndTheNextOpenBuildsANewOne)
{
    X11Session x11;   // keeps a server error from ending the process, as a host would
    if (! x11.open() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        OMBREL_MISSING_PREREQUISITE ("needs a display (run under xvfb-run)");
    open();
    tab (MIDI);   // any tab closes the overlay first; open the library window with the menu
    tab (MIXER);
    main().handleAppBarCommand (128);
    auto* first = main().getLibraryWindow();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isOnDesktop());
    EXPECT_EQ (first->getContentComponent()->getWidth(), 900);

    auto* content = dynamic_cast<testpages::LibraryContent*> (first->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->window, first);
    content->closeCode = 1113;
    content->sendChangeMessage();
    settle();
    EXPECT_EQ (main().getLibraryWindow(), nullptr);

    main().handleAppBarCommand (128);
    EXPECT_NE (main().getLibraryWindow(), nullptr);
}

TEST_F (Frame, StandardBuildOpensWithTheMixerAndPagesNotBuiltDoNothing)
{
    editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor);
    // The multi and CONTROLS pages are part of the standard build.
    for (int i : { MULTI, CONTROLS, MIXER, MIDI, KEYS, ABOUT, PROGRAM })
        tab (i);
    EXPECT_NE (main().getMultiPage(), nullptr);
    EXPECT_NE (main().getControls(), nullptr);
    ASSERT_NE (main().getMixer(), nullptr);
    EXPECT_TRUE (main().getMixer()->isVisible());
    EXPECT_FALSE (main().setupOpen);
    // PROGRAM still switches the keyboard's mode and lights its tab.
    EXPECT_EQ (controller().getPlayingMode(), 1);
    EXPECT_TRUE (main().getAppBar()->getTab (PROGRAM)->isSelected());
}
