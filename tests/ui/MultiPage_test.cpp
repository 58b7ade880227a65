#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "Snapshot.h"
#include "model/ObjMultiClass.h"
#include "model/ParameterTable.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StpSelListener.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsGrid.h"
#include "ui/frame/ZetCont.h"
#include "ui/pages/ZoneKeyClass.h"
#include "ui/pages/ZonesArray.h"
#include "ui/selectors/StpSelClass.h"
#include "support/ControllerPump.h"
#include "support/TestSupport.h"

namespace
{
    struct Ear : StpSelListener
    {
        std::vector<int64_t> events;
        void stpSelChanged (int64_t e) override { events.push_back (e); }
        std::vector<int> kinds() const
        {
            std::vector<int> k;
            for (auto e : events)
                k.push_back (PageEvent::kindOf (e));
            return k;
        }
    };

    // The editor with the MULTI tab chosen.
    struct MultiPage : HostedKeyboard
    {
        StpSelClass* page = nullptr;
        Ear ear;

        void SetUp() override
        {
            HostedKeyboard::SetUp();
            openEditor();
            main->handleAppBarCommand (MainComp::cmdMulti);
            ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
            page = dynamic_cast<StpSelClass*> (main->getMultiPage());
            ASSERT_NE (page, nullptr);
            page->addStpSelListener (&ear);
        }

        std::vector<int> bankIds (int mode, int argument)
        {
            const auto list = controller().getObjectModel().getSetupBank().store.getIdList (mode, argument);
            return std::vector<int> (list.begin(), list.end());
        }

        void click (StsBut& b)
        {
            b.mouseDown (mouseAt (b, 5, 5));
            b.mouseUp (mouseAt (b, 5, 5));
        }

        // "1".."9" are keys 0..8, "0" key 10.
        void type (const std::string& digits)
        {
            for (char d : digits)
                click (page->getKey (d == '0' ? 10 : d - '1'));
        }

        // The list reports with a change message; its listeners act on it at once.
        void deliverListEvents() { ASSERT_TRUE (testsupport::pumpUntilIdle()); }

        std::vector<int> listed() { return page->getList().getIds(); }
    };
}

TEST_F (MultiPage, ChildrenKeepTheirPlaceWhateverThePageWidth)
{
    EXPECT_TRUE (page->isVisible());
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (16, 64, 996, 646));
    EXPECT_EQ (controller().getSession().getCurrentPage(), 123);
    for (int width : { 1028 - 32, 452 })
    {
        SCOPED_TRACE (width);
        page->showPage ({ 16, 64, width, 646 });
        EXPECT_EQ (page->getDisplay().getBounds(), juce::Rectangle<int> (350, 16, 280, 150));
        EXPECT_EQ (page->getList().getBounds(), juce::Rectangle<int> (24, 24, 240, 544));
        EXPECT_EQ (page->getZoneRows().getBounds(), juce::Rectangle<int> (290, 174, 670, 460));
        EXPECT_EQ (page->getListButton (2).getBounds(), juce::Rectangle<int> (280, 10, 60, 34));
        EXPECT_EQ (page->getKey (0).getBounds(), juce::Rectangle<int> (779, 17, 48, 34));
        EXPECT_EQ (page->getKey (11).getBounds(), juce::Rectangle<int> (899, 125, 48, 34));
        EXPECT_EQ (page->getKey (12).getBounds(), juce::Rectangle<int> (709, 125, 48, 34));
        EXPECT_EQ (page->getKey (13).getBounds(), juce::Rectangle<int> (653, 125, 48, 34));
    }
}

TEST_F (MultiPage, FilterButtonsListTheirPartOfTheBank)
{
    ASSERT_FALSE (bankIds (4, 0).empty());
    EXPECT_EQ (listed(), bankIds (4, 0));

    struct Case { int button; std::function<bool (int)> belongs; int mode, argument; };
    const Case cases[] = {
        { 1, [] (int n) { return n >= 4096; }, 1, 1 },
        { 0, [] (int n) { return n < 4096; }, 1, 0 },
        { 2, [] (int) { return true; }, 4, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        click (page->getListButton (c.button));
        EXPECT_EQ (page->getListMode(), c.mode);
        EXPECT_EQ (page->getListModeArgument(), c.argument);
        EXPECT_EQ (listed(), bankIds (c.mode, c.argument));
        for (int n : listed())
            EXPECT_TRUE (c.belongs (n)) << n;
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (page->getListButton (b).isSelected(), b == c.button);
    }
    // Filtering selects nothing and tells nobody.
    deliverListEvents();
    EXPECT_TRUE (ear.events.empty());
}

TEST_F (MultiPage, KeypadTypesAtMostFourDigitsAndEnterChoosesTheMulti)
{
    struct Case { std::string keys; std::string shown; };
    const Case cases[] = {
        { "0", "" },            // a number never starts with 0
        { "12", "12" },
        { "120", "120" },
        { "12345", "1234" },    // the fifth digit is dropped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys);
        click (page->getKey (9));   // Clear
        EXPECT_FALSE (page->getDisplay().isNumberMode());
        type (c.keys);
        EXPECT_EQ (page->getDisplay().getTypedNumber() == 0 ? juce::String() : juce::String (page->getDisplay().getTypedNumber()),
                   juce::String (c.shown));
    }
    deliverListEvents();
    EXPECT_TRUE (ear.events.empty());

    // Enter on a number that holds no multi selects nothing.
    click (page->getKey (9));
    type ("9999");
    click (page->getKey (11));
    deliverListEvents();
    EXPECT_TRUE (ear.events.empty());
    EXPECT_EQ (page->getList().getSelectedRow(), -1);
}

TEST_F (MultiPage, PlusAndMinusWithoutASelectionSendNothing)
{
    // No multi is current (none was ever loaded): the page shows none, and its list marks no row.
    controller().getObjectModel().getCurrentMulti().loadMulti ({});
    main->handleAppBarCommand (MainComp::cmdMulti);
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    EXPECT_EQ (page->getDisplay().getNumberText(), "");
    EXPECT_EQ (page->getZoneRows().getZoneCount(), 0);
    click (page->getKey (12));
    click (page->getKey (13));
    deliverListEvents();
    EXPECT_TRUE (ear.events.empty());
    EXPECT_EQ (page->getList().getSelectedRow(), -1);
}

// Choosing a multi: the list's events reach the main component, which makes the multi current; the
// page then shows it on its display and in its zone rows.
TEST_F (MultiPage, ChoosingAMultiLoadsItAndTheZoneRowsShowItsZones)
{
    const auto ids = bankIds (4, 0);
    ASSERT_GE (ids.size(), 3u);
    const int target = ids[1];

    click (page->getKey (9));
    type (std::to_string (target));
    click (page->getKey (11));   // Enter
    deliverListEvents();
    EXPECT_EQ (ear.kinds(), (std::vector<int> { PageEvent::KIND_ROW_MOVED, PageEvent::KIND_OBJECT_CHOSEN }));
    for (auto e : ear.events)
    {
        EXPECT_EQ (PageEvent::valueOf (e), target);
        EXPECT_EQ (PageEvent::argumentOf (e), 114);
    }

    const auto check = [&] (int number)
    {
        EXPECT_EQ (controller().getObjectModel().currentMultiId.load(), number);
        EXPECT_EQ (controller().getSession().getSelectedMulti(), number);
        EXPECT_EQ (page->getDisplay().getNumberText(), juce::String (number));
        auto& multi = controller().getObjectModel().getCurrentMulti();
        auto& rows = page->getZoneRows();
        const int count = multi.getZoneCount();
        ASSERT_GT (count, 0);
        EXPECT_EQ (rows.getZoneCount(), count);
        for (int i = 0; i < ZonesArray::numRows; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (rows.getKeyboard (i).isVisible(), i < count);
            if (i >= count)
                continue;
            // Key bytes beyond the notes show as the top note.
            const int a = juce::jmin (127, multi.getMultiParameter (43, i, 17));
            const int b = juce::jmin (127, multi.getMultiParameter (43, i, 18));
            EXPECT_EQ (rows.getLow (i).getValue(), juce::jmin (a, b));
            EXPECT_EQ (rows.getHigh (i).getValue(), juce::jmax (a, b));
            EXPECT_EQ (rows.getProgram (i).getValue(), juce::jlimit (0, 8191, multi.getMultiParameter (43, i, 93) & 0xFFFF));
        }
    };
    check (target);

    // "+" steps to the next multi of the list and makes it current the same way.
    ear.events.clear();
    click (page->getKey (12));
    deliverListEvents();
    EXPECT_EQ (ear.kinds(), (std::vector<int> { PageEvent::KIND_ROW_MOVED, PageEvent::KIND_OBJECT_CHOSEN }));
    check (ids[2]);

    // A click on the list's first row reports that multi as chosen (kind 7, list kind 114).
    ear.events.clear();
    auto& list = page->getList();
    list.mouseDown (mouseAt (list, 50, 10));
    list.mouseUp (mouseAt (list, 50, 10));
    deliverListEvents();
    ASSERT_FALSE (ear.events.empty());
    EXPECT_EQ (PageEvent::kindOf (ear.events[0]), PageEvent::KIND_OBJECT_CHOSEN);
    EXPECT_EQ (PageEvent::argumentOf (ear.events[0]), 114);
    EXPECT_EQ (PageEvent::valueOf (ear.events[0]), ids[0]);
    check (ids[0]);
}

// A selection the host made that still waits for the message thread is older than one made in the
// editor meanwhile: it never takes the editor's back (the page and the current multi flipped to it).
TEST_F (MultiPage, ASelectionStillWaitingNeverTakesBackTheOneMadeInTheEditor)
{
    const auto ids = bankIds (4, 0);
    ASSERT_GE (ids.size(), 3u);
    controller().getParameterLink().requestCurrentMulti (ids[2]);
    main->stpSelChanged (PageEvent::make (PageEvent::KIND_ROW_MOVED, 114, 114, 0, ids[0]));
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    EXPECT_EQ (controller().getObjectModel().currentMultiId.load(), ids[0]);
    EXPECT_EQ (controller().getSession().getSelectedMulti(), ids[0]);
    EXPECT_EQ (page->getDisplay().getNumberText(), juce::String (ids[0]));

    const int index = ParameterTable::rowIndex (4, ParameterTable::rowProgram);
    controller().getParameterLink().requestChannelProgram (4, 200);
    main->selectProgramForChannel (4, 300, ObjectChoice::Report::asEvent);
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    EXPECT_EQ (controller().getParameterLink().getSelectedProgram (4), 300);
    EXPECT_EQ (controller().getParameterTable().value (index), 300);
}

TEST_F (MultiPage, AZoneEditOnThePageReachesTheKeyboard)
{
    // Multi 3 splits the keyboard in four: its zone index 3 plays 96..127.
    main->stpSelChanged (PageEvent::make (7, 114, 114, 0, 3));
    auto& rows = page->getZoneRows();
    ASSERT_EQ (rows.getZoneCount(), 4);
    ASSERT_EQ (rows.getLow (3).getValue(), 96);
    clearReceived();

    // Dragging the low key down 48 pixels sets it to 48.
    auto& low = rows.getLow (3);
    low.mouseDown (mouseAt (low, 10, 5));
    low.mouseDrag (mouseAt (low, 10, 53));
    low.mouseUp (mouseAt (low, 10, 53));
    ASSERT_TRUE (testsupport::pumpUntilIdle());
    EXPECT_EQ (rows.getKeyboard (3).low, 48);
    EXPECT_EQ (rows.getKeyboard (3).high, 127);

    flush();
    std::vector<std::pair<int, int>> controllers;
    for (auto& m : keyboard->received().ofKind (ReceivedMidi::Kind::controller))
        if (m.channel == 0)
            controllers.push_back ({ m.data1, m.data2 });
    EXPECT_EQ (controllers, (std::vector<std::pair<int, int>> {
        { 110, 5 }, { 111, 3 }, { 112, 0 }, { 113, 0 }, { 114, 15 }, { 118, 64 }, { 119, 48 } }));

    // A wheel notch on the zone's program; the current multi holds both edits as the keyboard does,
    // and choosing multi 3 again keeps them on the page without sending anything.
    auto& program = rows.getProgram (3);
    const int edited = program.getValue() + 1;
    program.mouseWheelMove (mouseAt (program, 10, 5), { 0.0f, 0.1f, false, false, false });
    ASSERT_EQ (program.getValue(), edited);
    auto& multi = controller().getObjectModel().getCurrentMulti();
    EXPECT_EQ (multi.getMultiParameter (43, 3, 17), 48);
    EXPECT_EQ (multi.getMultiParameter (43, 3, 93), edited);
    flush();
    clearReceived();
    main->stpSelChanged (PageEvent::make (7, 114, 114, 0, 3));
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    EXPECT_EQ (rows.getLow (3).getValue(), 48);
    EXPECT_EQ (rows.getProgram (3).getValue(), edited);
    // Neither a zone edit nor a multi select; the identity poll's own follow-up may land any time.
    EXPECT_TRUE (multiEdits().empty());
    EXPECT_EQ (keyboard->received().count (ReceivedMidi::Kind::globalValue), 0u);
}

TEST_F (MultiPage, Snapshot)
{
    const auto ids = bankIds (4, 0);
    ASSERT_FALSE (ids.empty());
    // The multi with the most zones shows the most rows.
    int best = ids.front(), most = -1;
    for (int id : ids)
    {
        main->stpSelChanged (PageEvent::make (14, 114, 114, 0, id));
        if (page->getZoneRows().getZoneCount() > most)
        {
            most = page->getZoneRows().getZoneCount();
            best = id;
        }
        if (most >= 6)
            break;
    }
    click (page->getListButton (2));
    main->stpSelChanged (PageEvent::make (7, 114, 114, 0, best));
    page->getList().selectId (best, false);
    deliverListEvents();
    const auto img = snapshot::write (*editor, "multi_page");
    EXPECT_EQ (img.getWidth(), 1028);
    // The zone rows' own dark ground shows right of the last row's high key.
    const auto rowsAt = page->getZoneRows().getBounds().translated (16, 64);
    EXPECT_EQ (snapshot::argb (img, rowsAt.getX() + 620, rowsAt.getBottom() - 5), 0xff161616u);
}

// What the frame brings to the front over the page (the set-up overlay, for one) shows above it.
TEST_F (MultiPage, OverlaysBroughtToTheFrontCoverThePage)
{
    juce::Component overlay;
    main->addAndMakeVisible (overlay);
    overlay.setBounds (100, 200, 300, 200);
    page->showPage (page->getBounds());
    overlay.toFront (false);
    EXPECT_EQ (main->getComponentAt (juce::Point<int> (250, 300)), &overlay);
    main->removeChildComponent (&overlay);
}

// The host makes another multi current (its two halves) while the page is shown: the keyboard gets
// it, the page and its zone rows show it within a refresh; the host switching the mode lights the
// tab of the mode it chose.
TEST_F (MultiPage, TheHostsMultiAndModeShowOnThePageAndTheTabs)
{
    auto& table = controller().getParameterTable();
    const auto norm = [&] (int index, int raw) { return ParameterTable::normalise (raw, table.minimum (index), table.maximum (index)); };
    EXPECT_EQ (page->getDisplay().getNumberText(), "1");   // the first opening shows the current multi
    // A host that resumed the plug-in and writes outside its blocks: the multi goes once it is quiet.
    processor->prepareToPlay (48000.0, 64);

    for (int multi : { 5, 3 })
    {
        SCOPED_TRACE (multi);
        clearReceived();
        processor->setParameter (ParameterTable::multiHigh, norm (ParameterTable::multiHigh, multi / 128));
        processor->setParameter (ParameterTable::multiLow, norm (ParameterTable::multiLow, multi % 128));
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return page->getDisplay().getNumberText() == juce::String (multi); }));
        EXPECT_EQ (controller().getObjectModel().currentMultiId.load(), multi);
        auto& current = controller().getObjectModel().getCurrentMulti();
        auto& rows = page->getZoneRows();
        EXPECT_EQ (rows.getZoneCount(), current.getZoneCount());
        for (int i = 0; i < current.getZoneCount(); ++i)
            EXPECT_EQ (rows.getProgram (i).getValue(), juce::jlimit (0, 8191, current.getMultiParameter (43, i, 93) & 0xFFFF)) << i;
        flush();
        const auto sent = keyboard->received().ofKind (ReceivedMidi::Kind::globalValue);
        ASSERT_FALSE (sent.empty());
        EXPECT_EQ (sent.back().value, multi);
    }

    auto& programTab = *main->getAppBar()->getTab (main->getAppBar()->programTab);
    auto& multiTab = *main->getAppBar()->getTab (main->getAppBar()->multiTab);
    ASSERT_TRUE (multiTab.isSelected());
    // The host's own writes of the mode count once the editor's switch to MULTI has ended.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! processor->isHeldForEditor (ParameterTable::playingMode); }));
    processor->setParameter (ParameterTable::playingMode, 0.0f);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return programTab.isSelected() && ! multiTab.isSelected(); }));
    EXPECT_EQ (controller().getPlayingMode(), 1);
    processor->setParameter (ParameterTable::playingMode, 1.0f);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return multiTab.isSelected() && ! programTab.isSelected(); }));
    EXPECT_EQ (controller().getPlayingMode(), 2);
}

// The event of an earlier choice can arrive after a later one was made (it waits for the message
// thread's next delivery): the page keeps showing the multi that is current.
TEST_F (MultiPage, ALateEventOfAnEarlierChoiceNeverTakesThePageBack)
{
    const auto ids = bankIds (4, 0);
    ASSERT_GE (ids.size(), 3u);
    main->stpSelChanged (PageEvent::make (PageEvent::KIND_ROW_MOVED, 114, 114, 0, ids[0]));
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    controller().postParameterEvent (ParameterTable::currentMulti, ids[2]);   // made current before
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    EXPECT_EQ (controller().getObjectModel().currentMultiId.load(), ids[0]);
    EXPECT_EQ (controller().getSession().getSelectedMulti(), ids[0]);
    EXPECT_EQ (page->getDisplay().getNumberText(), juce::String (ids[0]));
}
