#include <gtest/gtest.h>

#include "support/FakeRoles.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/PageSwitcher.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"

// The page switcher's table of pages, keyed by page code, on fake roles: no processor, no keyboard.
namespace
{
    struct PlainPage : EditorPages::Page
    {
        explicit PlainPage (int& built) { ++built; }
    };

    struct PageTable : ::testing::Test
    {
        static constexpr int notesPage = 500, levelsPage = 501, levelsTab = 4242;

        fakeroles::Host host;
        juce::Component editor;
        struct : PrgSelListener { void prgSelChanged (int64_t) override {} } programList;
        struct : StpSelListener { void stpSelChanged (int64_t) override {} } multiList;
        struct : juce::ChangeListener { void changeListenerCallback (juce::ChangeBroadcaster*) override {} } about;
        int notesBuilt = 0, levelsBuilt = 0;
        EditorPages pages;
        std::unique_ptr<PageSwitcher> switcher;

        void SetUp() override
        {
            editor.setSize (1028, 730);
            pages.addPage (notesPage, 0, [this] (EditorHost&) { return std::make_unique<PlainPage> (notesBuilt); });
            pages.addPage (levelsPage, levelsTab, [this] (EditorHost&) { return std::make_unique<PlainPage> (levelsBuilt); });
            switcher = std::make_unique<PageSwitcher> (editor, host, pages, PageSwitcher::Listeners { programList, multiList, about });
        }

        void TearDown() override
        {
            switcher->deletePages();
        }

        bool shownAt (int code, juce::Rectangle<int> area) const
        {
            auto* page = switcher->getPage (code);
            return page != nullptr && page->isVisible() && page->pageVisible && page->getBounds() == area
                && page->getParentComponent() == &editor;
        }

        bool parked (int code) const
        {
            auto* page = switcher->getPage (code);
            return page != nullptr && ! page->isVisible() && ! page->pageVisible && ! editor.getLocalBounds().intersects (page->getBounds());
        }
    };

    TEST_F (PageTable, APageIsBuiltOnItsFirstShowingAndShownOverThePageArea)
    {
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
            EXPECT_FALSE (switcher->showPage (code));
            EXPECT_EQ (switcher->getPage (code), nullptr);
        }
        EXPECT_EQ (editor.getNumChildComponents(), childrenBefore);
        EXPECT_TRUE (shownAt (notesPage, switcher->pageArea()));
        EXPECT_EQ (host.session.recorded, (std::vector<int> { notesPage }));
    }

    TEST_F (PageTable, ATabShowsItsPageAndAShownPageFollowsTheEditorsSize)
    {
        EXPECT_EQ (switcher->pageOfTab (levelsTab), levelsPage);
        EXPECT_EQ (switcher->pageOfTab (AppBar::cmdMixer), 0);
        EXPECT_EQ (switcher->pageOfTab (0), 0);

        switcher->showPage (levelsPage);
        editor.setSize (1400, 900);
        switcher->layoutPages();
        EXPECT_TRUE (shownAt (levelsPage, { 16, 64, 1400 - 32, 900 - 84 }));
    }
}
