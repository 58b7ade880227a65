/*
 * Exercises the page switcher's table of pages on fake roles. The fixture registers three page
 * codes with EditorPages, each with a builder lambda, then builds a PageSwitcher over a bare
 * editor component and lets its table take the event router's events. Tests show, hide and lay out
 * pages, then check the built counts, where each page sits, what the session recorded and which
 * events reach a page. TearDown deletes the built pages before the fixture's members are
 * destroyed.
 */
#include <gtest/gtest.h>

#include "TestPages.h"
#include "link/MidiEventCode.h"
#include "model/ParameterDescriptor.h"
#include "support/FakeRoles.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/EventRouter.h"
#include "ui/frame/PageSwitcher.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"

// The page switcher's table of pages, keyed by page code, on fake roles: no processor, no keyboard.
namespace
{
    struct PlainPage : EditorPages::Page
    {
        // Counts each run of its builder through the reference, so a test can prove a page is
        // built once and only when first shown.
        explicit PlainPage (int& built) { ++built; }
    };

    struct PageTable : ::testing::Test
    {
        // Only levelsPage is tied to a tab (levelsTab); the other two are added with tab 0.
        static constexpr int notesPage = 500, levelsPage = 501, levelsTab = 4242, eventsPage = 502;

        fakeroles::Host host;
        juce::Component editor;
        // The switcher's Listeners need a program, multi and about listener; these three ignore
        // every call.
        struct : PrgSelListener { void prgSelChanged (int64_t) override {} } programList;
        struct : StpSelListener { void stpSelChanged (int64_t) override {} } multiList;
        struct : juce::ChangeListener { void changeListenerCallback (juce::ChangeBroadcaster*) override {} } about;
        int notesBuilt = 0, levelsBuilt = 0;
        testpages::Log log;
        EditorPages pages;
        std::unique_ptr<PageSwitcher> switcher;
        // Drains host.feed's editor and parameter events, filtering values against
        // host.parameters.
        EventRouter router { host.feed, host.parameters };

        void SetUp() override
        {
            // By the layout rule checked in the size test, this size gives a page area of { 16,
            // 64, 996, 646 }.
            editor.setSize (1028, 730);
            pages.addPage (notesPage, 0, [this] (EditorHost&) { return std::make_unique<PlainPage> (notesBuilt); });
            pages.addPage (levelsPage, levelsTab, [this] (EditorHost&) { return std::make_unique<PlainPage> (levelsBuilt); });
            pages.addPage (eventsPage, 0, [this] (EditorHost&) { return std::make_unique<testpages::EventPage> (log); });
            // Built only after every page is registered, so the table it wraps already holds all
            // three codes.
            switcher = std::make_unique<PageSwitcher> (editor, host, pages, PageSwitcher::Listeners { programList, multiList, about });
            // As the main component routes them.
            switcher->getTable().takeEventsFrom (router);
        }

        void TearDown() override
        {
            // Removes the built pages while the editor they are parented to still exists.
            switcher->deletePages();
        }

        bool shownAt (int code, juce::Rectangle<int> area) const
        {
            auto* page = switcher->getPage (code);
            // Shown means all four at once: the component visible, the page's own pageVisible flag
            // set, exactly the given bounds, and the editor as parent.
            return page != nullptr && page->isVisible() && page->pageVisible && page->getBounds() == area
                && page->getParentComponent() == &editor;
        }

        bool parked (int code) const
        {
            auto* page = switcher->getPage (code);
            // Parked means hidden both ways and moved wholly outside the editor; a page never
            // built counts as not parked.
            return page != nullptr && ! page->isVisible() && ! page->pageVisible && ! editor.getLocalBounds().intersects (page->getBounds());
        }
    };

    TEST_F (PageTable, APageIsBuiltOnItsFirstShowingAndShownOverThePageArea)
    {
        // No builder has run yet: pages are built lazily.
        EXPECT_EQ (switcher->getPage (notesPage), nullptr);

        EXPECT_TRUE (switcher->showPage (notesPage));
        EXPECT_TRUE (shownAt (notesPage, switcher->pageArea()));
        EXPECT_EQ (host.session.getCurrentPage(), notesPage);

        // Shown again after another took its place: the same page, not a second one.
        switcher->hideAllPages();
        EXPECT_TRUE (parked (notesPage));
        EXPECT_TRUE (switcher->showPage (notesPage));
        EXPECT_EQ (notesBuilt, 1);
        EXPECT_EQ (levelsBuilt, 0);
    }

    TEST_F (PageTable, ShowingAPageAfterHidingAllHidesThePreviousOne)
    {
        switcher->showPage (notesPage);
        switcher->hideAllPages();
        switcher->showPage (levelsPage);

        EXPECT_TRUE (parked (notesPage));
        EXPECT_TRUE (shownAt (levelsPage, switcher->pageArea()));
        // The session records each shown page in order, and the previous page is the one before
        // the current.
        EXPECT_EQ (host.session.recorded, (std::vector<int> { notesPage, levelsPage }));
        EXPECT_EQ (host.session.getPreviousPage(), notesPage);
    }

    TEST_F (PageTable, ACodeWithoutAPageShowsNothing)
    {
        switcher->showPage (notesPage);
        const auto childrenBefore = editor.getNumChildComponents();

        // No entry at all, and standard pages this build does not carry.
        for (int code : { 999, (int) EditorPages::pageControls, (int) EditorPages::pageMulti, (int) EditorPages::pageProgram, (int) EditorPages::pageMixer })
        {
            SCOPED_TRACE (code);
            // The switcher refuses the code and builds nothing for it.
            EXPECT_FALSE (switcher->showPage (code));
            EXPECT_EQ (switcher->getPage (code), nullptr);
        }
        // No page component was added to the editor for any refused code.
        EXPECT_EQ (editor.getNumChildComponents(), childrenBefore);
        EXPECT_TRUE (shownAt (notesPage, switcher->pageArea()));
        EXPECT_EQ (host.session.recorded, (std::vector<int> { notesPage }));
    }

    TEST_F (PageTable, ATabShowsItsPageAndAShownPageFollowsTheEditorsSize)
    {
        // pageOfTab maps a tab to its page code; a tab with no page, and tab 0, give 0.
        EXPECT_EQ (switcher->pageOfTab (levelsTab), levelsPage);
        EXPECT_EQ (switcher->pageOfTab (AppBar::cmdMixer), 0);
        EXPECT_EQ (switcher->pageOfTab (0), 0);

        switcher->showPage (levelsPage);
        editor.setSize (1400, 900);
        switcher->layoutPages();
        // Worked: 1400 - 32 = 1368 wide and 900 - 84 = 816 high, i.e. 16 pixels each side, 64
        // above and 20 below.
        EXPECT_TRUE (shownAt (levelsPage, { 16, 64, 1400 - 32, 900 - 84 }));
    }

    // A page that shows the controller's events joins with its addPage line alone: every built page
    // hears the values of the groups it names and every editor event, shown or parked.
    TEST_F (PageTable, APageJoinedThroughTheTableAloneHearsTheEventsItAsksFor)
    {
        host.parameters.count = 512;
        // Parameter 11 is put in the channel group and 263 in the controller group; 4000 lies past
        // the count of 512.
        host.parameters.groups = { { 11, ParameterGroup::channel }, { 263, ParameterGroup::controller } };
        const auto post = [this]
        {
            host.feed.editorEvents = { MidiEventCode::pack (0x90, 2, 60, 100), MidiEventCode::pack (0x0B, 0, 0, 0) };
            // Per the logs below, only 263's value reaches the events page, while both editor
            // events do.
            host.feed.parameterEvents = { ParameterEvent::pack (11, 5), ParameterEvent::pack (263, 100), ParameterEvent::pack (4000, 1) };
            router.drain();
        };

        // Before its first opening there is no page to hear them.
        post();
        // The router drained the events, but no page was built yet to hear them.
        EXPECT_TRUE (log.calls.empty());

        ASSERT_TRUE (switcher->showPage (eventsPage));
        post();
        EXPECT_EQ (log.calls, (std::vector<std::string> { "events.editor 144 2 60 100", "events.editor 11 0 0 0", "events.param 263 100" }));

        switcher->hideAllPages();
        log.calls.clear();
        post();
        // A parked page still hears both kinds, and marks editor events with "parked".
        EXPECT_EQ (log.calls, (std::vector<std::string> { "events.editor 144 2 60 100 parked", "events.editor 11 0 0 0 parked", "events.param 263 100" }));
    }
}
