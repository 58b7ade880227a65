#include <gtest/gtest.h>

#include "Snapshot.h"
#include "support/BankBlocks.h"
#include "support/TestSupport.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsGrid.h"
#include "ui/MouseAt.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using testsupport::makeBankBlock;
using testsupport::makeImage;

namespace
{
    constexpr int programType = 138;

    // A program image with a name and a category byte at the image's category place.
    juce::MemoryBlock programImage (const juce::String& name, int category)
    {
        auto image = makeImage (64, name);
        static_cast<uint8_t*> (image.getData())[ObjectBankStore::tagsForType (programType)->categoryOffset] = (uint8_t) category;
        return image;
    }

    // A program bank whose objects sit at the given ids (every other slot of ids 1..lastId is empty).
    void fillBank (ObjectBankStore& store, const std::vector<int>& objectIds, int lastId)
    {
        std::map<int, juce::MemoryBlock> images;
        for (int id : objectIds)
            images[id] = programImage ("Prog " + juce::String (id), id % 14);
        store.parseFactoryBank (programType, makeBankBlock (programType, images, lastId), lastId - 1);
    }

    using Events = std::vector<std::pair<int, int>>;   // (kind, object number)

    // A grid set up as the program panel sets its list up: 274 wide, 14 rows of 34 pixels.
    struct GridFixture : ::testing::Test
    {
        ObjectBankStore store;
        std::unique_ptr<StsGrid> grid;

        void build (const std::vector<int>& objectIds, int lastId = 40)
        {
            fillBank (store, objectIds, lastId);
            grid = std::make_unique<StsGrid> (&store);
            std::vector<int> widths { 50, 180, 0, 0 };
            grid->setColumnWidths (widths);
            grid->setDefaultGeometry();
            grid->setDefaultColours();
            grid->setGridBounds (0, 274, 14 * 34);
            grid->setTypeAndContext (11, 4);
            grid->loadIds (4, 0);
        }

        Events take()
        {
            Events out;
            for (auto e : grid->takeEvents())
            {
                EXPECT_EQ (PageEvent::objectTypeOf (e), 11);
                EXPECT_EQ (PageEvent::channelOf (e), 4);
                EXPECT_EQ (PageEvent::argumentOf (e), 11);
                out.push_back ({ PageEvent::kindOf (e), PageEvent::valueOf (e) });
            }
            return out;
        }

        void press (int x, int y, bool right = false) { grid->mouseDown (mouseAt (*grid, x, y, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier)); }
        void wheel (float dy)
        {
            juce::MouseWheelDetails w {};
            w.deltaY = dy;
            grid->mouseWheelMove (mouseAt (*grid, 100, 100), w);
        }
        void paint() { grid->createComponentSnapshot (grid->getLocalBounds()); }

        static std::vector<int> range (int first, int last)
        {
            std::vector<int> v;
            for (int i = first; i <= last; ++i)
                v.push_back (i);
            return v;
        }
    };

    constexpr int chosen = PageEvent::KIND_OBJECT_CHOSEN, moved = PageEvent::KIND_ROW_MOVED;
}

TEST_F (GridFixture, SelectionCallsPostWhatTheyDidAndNothingForNoRow)
{
    struct Case
    {
        const char* what;
        std::function<void (StsGrid&)> act;
        Events expected;
        int selectedRow;
    };
    // 30 objects at ids 3..32: row r holds id r + 3.
    const Case cases[] = {
        { "selectRow moves and says so", [] (StsGrid& g) { g.selectRow (5); }, { { moved, 8 } }, 5 },
        { "selectRow off either end is ignored", [] (StsGrid& g) { g.selectRow (-1); g.selectRow (30); }, {}, -1 },
        { "selectId with notify", [] (StsGrid& g) { g.selectId (20, true); }, { { moved, 20 }, { chosen, 20 } }, 17 },
        { "selectId without notify", [] (StsGrid& g) { g.selectId (20, false); }, { { moved, 20 } }, 17 },
        { "selectId of an unlisted number", [] (StsGrid& g) { g.selectId (40, true); }, {}, -1 },
        { "setSelectedRow chooses without scrolling", [] (StsGrid& g) { g.setSelectedRow (2); }, { { chosen, 5 } }, 2 },
        { "minus on a fresh list posts nothing", [] (StsGrid& g) { g.moveSelection (-1); }, {}, -1 },
        { "plus on a fresh list posts nothing", [] (StsGrid& g) { g.moveSelection (1); }, {}, -1 },
        { "minus steps up and chooses", [] (StsGrid& g) { g.selectRow (4); g.takeEvents(); g.moveSelection (-1); },
          { { moved, 6 }, { chosen, 6 } }, 3 },
        { "plus on the last row posts nothing", [] (StsGrid& g) { g.selectRow (29); g.takeEvents(); g.moveSelection (1); }, {}, 29 },
        { "minus on the first row posts nothing", [] (StsGrid& g) { g.selectRow (0); g.takeEvents(); g.moveSelection (-1); }, {}, 0 },
    };

    for (const auto& c : cases)
    {
        build (range (3, 32));
        c.act (*grid);
        EXPECT_EQ (take(), c.expected) << c.what;
        EXPECT_EQ (grid->getSelectedRow(), c.selectedRow) << c.what;
    }
}

TEST_F (GridFixture, FiltersListTheBanksNumbersAndClearTheSelection)
{
    // Categories are id % 14: 2 -> 2, 3 -> 3, 5 -> 5, 17 -> 3, 30 -> 2.
    build ({ 2, 3, 5, 17, 30 });
    grid->selectRow (2);
    grid->takeEvents();

    struct Case { int filter, argument; std::vector<int> ids; };
    const Case cases[] = {
        { 4, 0, { 2, 3, 5, 17, 30 } },   // every number that holds an object
        { 2, 3, { 3, 17 } },             // one program category
        { 2, 2, { 2, 30 } },
        { 1, 0, { 2, 3, 5, 17, 30 } },   // the user half
        { 1, 1, {} },                    // the upper half holds nothing here
    };
    for (const auto& c : cases)
    {
        grid->loadIds (c.filter, c.argument);
        EXPECT_EQ (grid->getIds(), c.ids) << c.filter << "/" << c.argument;
        EXPECT_EQ (grid->getRowCount(), (int) c.ids.size());
        EXPECT_EQ (grid->getSelectedRow(), -1);
        EXPECT_TRUE (take().empty());
    }

    grid->loadIds (2, 3);
    grid->selectId (17, true);
    EXPECT_EQ (grid->getSelectedRow(), 1);
    EXPECT_EQ (take(), (Events { { moved, 17 }, { chosen, 17 } }));

    std::vector<int> own { 9, 4 };
    grid->setIdList (own);
    EXPECT_TRUE (own.empty());
    EXPECT_EQ (grid->getIds(), (std::vector<int> { 9, 4 }));
    EXPECT_EQ (grid->getSelectedId(), 17) << "the last chosen number stays until another is chosen";
}

TEST_F (GridFixture, ShortListPressesAndScrollsStayAtTheTop)
{
    build ({ 2, 7, 9, 11, 30 });
    paint();
    ASSERT_EQ (grid->getRowCount(), 5);

    press (100, 13 * 34 + 5);   // far below the last row
    EXPECT_EQ (take(), (Events { { chosen, 30 } }));
    EXPECT_EQ (grid->getSelectedRow(), 4);

    press (100, 4 * 34 + 1);    // the row already selected is chosen again
    EXPECT_EQ (take(), (Events { { chosen, 30 } }));

    press (20, 5, true);        // right button in the number column
    EXPECT_EQ (take(), (Events { { chosen, 2 }, { PageEvent::KIND_RIGHT_PRESS, 2 } }));
    press (50, 40, true);       // exactly on the column boundary: no column
    EXPECT_EQ (take(), (Events { { chosen, 7 }, { PageEvent::KIND_RIGHT_THIRD_COL, 7 } }));

    wheel (-1.0f);
    grid->mouseDrag (mouseAt (*grid, 100, 900));
    grid->selectRow (4);
    EXPECT_EQ (grid->getFirstVisibleRow(), 0);

    // The list does not scroll: the track (and x = 220, over the rows but inside the bar's area) is dead.
    take();
    for (int x : { 220, 260 })
    {
        press (x, 400);
        EXPECT_FALSE (grid->isTimerRunning());
    }
    EXPECT_TRUE (take().empty());
}

TEST_F (GridFixture, EmptyListPressSelectsNothing)
{
    build ({});
    press (100, 10);
    EXPECT_EQ (grid->getSelectedRow(), -1);
    EXPECT_TRUE (take().empty());
}

TEST_F (GridFixture, WheelTrackAndThumbScrollOneRowAtATimeWithinTheList)
{
    build (range (1, 30), 40);   // 30 rows, 14 fit: the top row goes from 0 to 16
    paint();

    for (int i = 0; i < 3; ++i)
        wheel (-0.3f);           // one row per event, whatever its size
    EXPECT_EQ (grid->getFirstVisibleRow(), 3);
    for (int i = 0; i < 30; ++i)
        wheel (-2.0f);
    EXPECT_EQ (grid->getFirstVisibleRow(), 16);

    // selectRow scrolls the list but the bar keeps its position; the next wheel step starts from it.
    grid->setTopRow (2);
    grid->selectRow (20);
    take();
    EXPECT_EQ (grid->getFirstVisibleRow(), 16);
    EXPECT_EQ (grid->getScrollPosition(), 2);
    wheel (-1.0f);
    EXPECT_EQ (grid->getFirstVisibleRow(), 3);

    // Holding the track above the thumb: one row at once, one per timer tick, stopping at the top.
    paint();
    const int thumb = grid->getThumbY();
    ASSERT_GT (thumb, 0);
    press (260, thumb - 2);
    EXPECT_EQ (grid->getFirstVisibleRow(), 2);
    EXPECT_TRUE (grid->isTimerRunning());
    for (int i = 0; i < 5; ++i)
        grid->timerCallback();
    EXPECT_EQ (grid->getFirstVisibleRow(), 0);
    grid->mouseUp (mouseAt (*grid, 260, thumb - 2));
    EXPECT_FALSE (grid->isTimerRunning());

    // Dragging the thumb to the bottom shows the last rows.
    paint();
    press (260, grid->getThumbY() + 10);
    grid->mouseDrag (mouseAt (*grid, 260, 2000));
    EXPECT_EQ (grid->getFirstVisibleRow(), 16);
    EXPECT_TRUE (take().empty());   // scrolling chooses nothing
}

TEST_F (GridFixture, ReloadKeepsTheLastRequestedTop)
{
    build (range (1, 30), 40);
    wheel (-1.0f);                   // asks for row 1
    grid->loadIds (4, 0);
    wheel (-1.0f);                   // asks for row 1 again: the position moves, the rows do not
    EXPECT_EQ (grid->getScrollPosition(), 1);
    EXPECT_EQ (grid->getFirstVisibleRow(), 0);
    wheel (-1.0f);
    EXPECT_EQ (grid->getFirstVisibleRow(), 2);
}

TEST (StsGrid, UnconfiguredGridPaintsScrollsAndPressesSafely)
{
    ObjectBankStore store;
    StsGrid grid (&store);
    for (auto size : { juce::Point<int> (274, 20), juce::Point<int> (274, 43), juce::Point<int> (274, 600) })
    {
        grid.setSize (size.x, size.y);
        grid.createComponentSnapshot (grid.getLocalBounds());
        grid.scrollToPixel (30);
        grid.mouseDown (mouseAt (grid, 100, 10));
        grid.mouseDown (mouseAt (grid, 260, 10));
        grid.mouseDrag (mouseAt (grid, 260, 500));
        grid.mouseUp (mouseAt (grid, 260, 500));
        EXPECT_EQ (grid.getFirstVisibleRow(), 0);
        EXPECT_TRUE (grid.takeEvents().empty());
    }
    EXPECT_EQ (grid.getRowHeight(), 34);
}

TEST_F (GridFixture, PaintsRowsAndAThumbOnlyWhenTheListScrolls)
{
    build (range (1, 30), 40);
    grid->selectRow (1);
    const auto longList = snapshot::write (*grid, "grid_long_list");
    build ({ 2, 7, 9 });
    grid->selectRow (1);
    const auto shortList = snapshot::write (*grid, "grid_short_list");

    // The thumb sits at the top of the bar of the long list only.
    const auto thumbPixel = [] (const juce::Image& img) { return img.getPixelAt (256, 21).getBrightness(); };
    EXPECT_GT (thumbPixel (longList), thumbPixel (shortList) + 0.05f);

    // A row's number text is drawn in its number column; an empty row below the list is not.
    const auto inkIn = [] (const juce::Image& img, int x0, int y0, int w, int h)
    {
        float most = 0.0f;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                most = std::max (most, img.getPixelAt (x, y).getBrightness());
        return most;
    };
    EXPECT_GT (inkIn (shortList, 7, 34 + 3, 40, 14), 0.5f);
    EXPECT_LT (inkIn (shortList, 7, 4 * 34 + 3, 40, 14), 0.3f);
}
