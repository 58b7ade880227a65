/*
 * Checks ZonesArray, the rows of zone controls, against multis built by modelimages and loaded
 * into the controller's current multi. The fixture makes the rows at their home bounds after
 * HostedKeyboard's setup and destroys them before its teardown. load writes each zone's program
 * into its tail, lets a test patch bytes such as the status at offset 2 or the keys at 18 and 19,
 * then loads the multi and the rows. edits reduces each multi edit to zone, address and value: in
 * the cases 15 is the low key, 16 the high key and 14 the program.
 */
#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "model/ObjMultiClass.h"
#include "support/ModelImages.h"
#include "ui/frame/ZetCont.h"
#include "ui/pages/ZoneKeyClass.h"
#include "ui/pages/ZonesArray.h"
#include "ui/pages/courtain.h"
#include "support/TestSupport.h"

namespace
{
    // Defaulted equality lets EXPECT_EQ compare edit lists; the stream operator below prints them
    // when a check fails.
    struct Edit { int zone, address, value; bool operator== (const Edit&) const = default; };

    std::ostream& operator<< (std::ostream& os, const Edit& e)
    {
        return os << "{zone " << e.zone << " @" << e.address << " = " << e.value << "}";
    }

    struct ZoneRows : HostedKeyboard
    {
        std::unique_ptr<ZonesArray> rows;

        void SetUp() override
        {
            HostedKeyboard::SetUp();
            rows = std::make_unique<ZonesArray> (&controller().getObjectChoice());
            // The home bounds give the fixed geometry that the bounds and curtain checks below
            // expect.
            rows->setBounds (rows->homeBounds);
            rows->setVisible (true);
        }

        void TearDown() override
        {
            // The rows go first, while the controller whose object choice they were built on still
            // exists.
            rows.reset();
            HostedKeyboard::TearDown();
        }

        // Each zone gets a different program, e.g. zone 2 gets 100 + 1034 = 1134, so a row showing
        // another zone's program is caught.
        static int programOf (int zone) { return 100 + 517 * zone; }

        ObjMultiClass& multi() { return controller().getObjectModel().getCurrentMulti(); }

        // A multi of n zones, each patched by the callback (bytes of zone j start at starts[j]).
        void load (int zoneCount, std::function<void (modelimages::Bytes&, const std::vector<int>&)> patch = {}, int countByte = -1)
        {
            auto m = modelimages::multi (modelimages::zoneShapes (zoneCount), countByte);
            // Each zone's program where the zone's tail holds it.
            for (size_t j = 0; j < m.zones.size(); ++j)
                modelimages::put16 (m.image, (size_t) (m.starts[j] + m.zones[j].tailPos), programOf ((int) j));
            if (patch)
                patch (m.image, m.starts);
            // The model is loaded before the rows, since loadZones reads the multi as it stands.
            multi().loadMulti (m.image);
            rows->loadZones (multi());
        }

        std::vector<Edit> edits()
        {
            std::vector<Edit> out;
            for (auto& s : multiEdits())
            {
                EXPECT_EQ (s.channel, 0);
                // Keeps a2 as the zone and a5 as the address within it; the other address bytes
                // are not compared.
                out.push_back ({ s.a2, s.a5, s.value });
            }
            return out;
        }

        // Row r counts as covered only when its curtain lies at 25, 8 + 28r with size 564 by 26,
        // e.g. 25,64 for row 2; any other bounds count as uncovered.
        bool curtainCovers (int row) { return rows->getCurtain (row).getBounds() == juce::Rectangle<int> (25, 8 + 28 * row, 564, 26); }

        void drag (ZetCont& z, int dx, int dy)
        {
            // Press at 10,10 and move by dx, dy; in these key boxes each pixel right or up raises
            // the value by one and each pixel down lowers it.
            z.mouseDown (mouseAt (z, 10, 10));
            z.mouseDrag (mouseAt (z, 10 + dx, 10 + dy));
            z.mouseUp (mouseAt (z, 10 + dx, 10 + dy));
        }

        // Change messages reach the rows on the message loop; everything they send follows.
        void settle() { ASSERT_TRUE (testsupport::pumpUntilIdle()); }
    };
}

// Rows that show no zone cannot be clicked, so they send nothing.
TEST_F (ZoneRows, BeforeAnyMultiNoRowShowsAndNoneIsCovered)
{
    // With no multi loaded every row stays hidden, yet each already has its fixed bounds, rows 28
    // pixels apart.
    rows->refreshRows();
    EXPECT_EQ (rows->getZoneCount(), 0);
    for (int i = 0; i < ZonesArray::numRows; ++i)
    {
        EXPECT_FALSE (rows->getLow (i).isVisible());
        EXPECT_FALSE (rows->getHigh (i).isVisible());
        EXPECT_FALSE (rows->getProgram (i).isVisible());
        EXPECT_FALSE (rows->getKeyboard (i).isVisible());
        EXPECT_EQ (rows->getProgram (i).getBounds(), juce::Rectangle<int> (25, 28 * i + 9, 140, 22));
        EXPECT_EQ (rows->getHigh (i).getBounds(), juce::Rectangle<int> (552, 28 * i + 10, 36, 18));
        EXPECT_EQ (rows->getKeyboard (i).getBounds(), juce::Rectangle<int> (206, 28 * i + 11, 341, 14));
        EXPECT_FALSE (rows->getStatus (i).isVisible());
        EXPECT_FALSE (curtainCovers (i));
    }
}

TEST_F (ZoneRows, ZoneCountsShowThatManyRows)
{
    clearReceived();
    // Cleared once before all sixteen loads, so the check at the end covers every load.
    for (int n = 1; n <= 16; ++n)
    {
        SCOPED_TRACE (n);
        load (n);
        EXPECT_EQ (rows->getZoneCount(), n);
        for (int i = 0; i < ZonesArray::numRows; ++i)
        {
            const bool used = i < n;
            EXPECT_EQ (rows->getLow (i).isVisible(), used);
            EXPECT_EQ (rows->getHigh (i).isVisible(), used);
            EXPECT_EQ (rows->getProgram (i).isVisible(), used);
            EXPECT_EQ (rows->getKeyboard (i).isVisible(), used);
            EXPECT_FALSE (curtainCovers (i));
            if (used)
            {
                EXPECT_EQ (rows->getLow (i).getValue(), 36);
                EXPECT_EQ (rows->getHigh (i).getValue(), 96);
                EXPECT_EQ (rows->getKeyboard (i).low, 36);
                EXPECT_EQ (rows->getKeyboard (i).high, 96);
                EXPECT_EQ (rows->getProgram (i).getValue(), programOf (i));
            }
        }
    }
    // A count byte above 16 shows the sixteen rows.
    load (16, {}, 40);
    // A count byte of 40 is capped at the sixteen rows.
    EXPECT_EQ (rows->getZoneCount(), 16);
    EXPECT_TRUE (rows->getKeyboard (15).isVisible());
    // Loading shows only: nothing goes to the keyboard.
    EXPECT_TRUE (edits().empty());
}

TEST_F (ZoneRows, InactiveZonesAreCurtained)
{
    struct Case { int status; bool covered; };
    // Status 0 and 1 curtain the row, 2, 5 and 6 do not; only row 1's status byte is patched, so
    // rows 0 and 2 stay uncovered.
    for (auto c : { Case { 0, true }, Case { 1, true }, Case { 2, false }, Case { 5, false }, Case { 6, false } })
    {
        SCOPED_TRACE (c.status);
        load (3, [&] (auto& image, auto& starts) { image[(size_t) starts[1] + 2] = (uint8_t) c.status; });
        EXPECT_FALSE (curtainCovers (0));
        EXPECT_EQ (curtainCovers (1), c.covered);
        EXPECT_FALSE (curtainCovers (2));
        if (c.covered)
        {
            // The curtain lies over the row's controls and takes their clicks.
            const auto lowCentre = rows->getLow (1).getBounds().getCentre();
            // The curtain lies above the low box, so a hit test at the box's centre finds the
            // curtain and not the box.
            EXPECT_EQ (rows->getComponentAt (lowCentre), &rows->getCurtain (1));
        }
    }
}

TEST_F (ZoneRows, OutOfRangeKeyBytesLoadClampedAndOrdered)
{
    struct Case { int low, high, shownLow, shownHigh; };
    // Key bytes are capped at 127 and swapped when low is above high: 70..64 shows 64..70, 200..30
    // shows 30..127 and 255..128 shows 127..127.
    for (auto c : { Case { 70, 64, 64, 70 }, Case { 200, 30, 30, 127 }, Case { 255, 128, 127, 127 }, Case { 10, 20, 10, 20 } })
    {
        SCOPED_TRACE (testing::Message() << c.low << ".." << c.high);
        load (1, [&] (auto& image, auto& starts)
        {
            image[(size_t) starts[0] + 18] = (uint8_t) c.low;
            image[(size_t) starts[0] + 19] = (uint8_t) c.high;
        });
        EXPECT_EQ (rows->getLow (0).getValue(), c.shownLow);
        EXPECT_EQ (rows->getHigh (0).getValue(), c.shownHigh);
        EXPECT_EQ (rows->getKeyboard (0).low, c.shownLow);
        EXPECT_EQ (rows->getKeyboard (0).high, c.shownHigh);
        // A keyboard loaded this way moves as any other: it never indexes outside its keys.
        auto& keys = rows->getKeyboard (0);
        // A press at 170 and a drag to 0 pull the range as far left as it goes; the checks need
        // only the low key at 0 or above and the width unchanged.
        keys.mouseDown (mouseAt (keys, 170, 5));
        keys.mouseDrag (mouseAt (keys, 0, 5));
        EXPECT_GE (keys.low, 0);
        EXPECT_LE (keys.low, keys.high);
        EXPECT_EQ (keys.high - keys.low, c.shownHigh - c.shownLow);
    }
}

TEST_F (ZoneRows, KeyDragsSendTheZoneAndTheCoupledKey)
{
    load (4, [] (auto& image, auto& starts)
    {
        image[(size_t) starts[0] + 18] = 40;
        image[(size_t) starts[0] + 19] = 64;
        image[(size_t) starts[3] + 18] = 60;
        image[(size_t) starts[3] + 19] = 62;
    });
    struct Case { const char* what; int row; bool lowBox; int dx, dy; int low, high; std::vector<Edit> sent; };
    const Case cases[] = {
        { "low key within the range", 0, true, 5, 0, 45, 64, { { 0, 15, 45 } } },
        { "low key past the high key takes it along", 0, true, 30, 0, 75, 75, { { 0, 15, 75 }, { 0, 16, 75 } } },
        { "high key below the low key takes it along", 0, false, 0, 20, 55, 55, { { 0, 16, 55 }, { 0, 15, 55 } } },
        { "high key raised alone", 3, false, 3, 0, 60, 65, { { 3, 16, 65 } } },
    };
    // The cases share one loaded multi, so each starts where the last left the row: the second
    // starts at 45..64 and 30 pixels right take the low key to 75, pushing the high key along; the
    // third drags the high key down 20 from 75 to 55, pulling the low key with it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearReceived();
        drag (c.lowBox ? rows->getLow (c.row) : rows->getHigh (c.row), c.dx, c.dy);
        settle();
        EXPECT_EQ (rows->getLow (c.row).getValue(), c.low);
        EXPECT_EQ (rows->getHigh (c.row).getValue(), c.high);
        EXPECT_EQ (rows->getKeyboard (c.row).low, c.low);
        EXPECT_EQ (rows->getKeyboard (c.row).high, c.high);
        EXPECT_EQ (edits(), c.sent);
    }
    // The boxes keep no queue for the rows: nothing reads it.
    EXPECT_TRUE (rows->getLow (0).pendingEvents.empty());
    EXPECT_TRUE (rows->getHigh (0).pendingEvents.empty());
}

TEST_F (ZoneRows, KeyboardDragMovesTheRangeAndSendsBothKeys)
{
    struct Case { const char* what; int low, high, fromX, toX, shownLow, shownHigh; };
    // The range keeps its width: 100..120 pushed right stops with the high key at 127, giving
    // 107..127, and 0..12 pushed left stays put.
    const Case cases[] = {
        { "right by 40 pixels stops at the top", 100, 120, 100, 140, 107, 127 },
        { "left at the bottom keeps the range", 0, 12, 100, 60, 0, 12 },
        { "a click without moving", 48, 60, 100, 100, 48, 60 },
        { "left by 27 pixels", 48, 60, 100, 73, 38, 50 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load (2, [&] (auto& image, auto& starts)
        {
            image[(size_t) starts[1] + 18] = (uint8_t) c.low;
            image[(size_t) starts[1] + 19] = (uint8_t) c.high;
        });
        clearReceived();
        auto& keys = rows->getKeyboard (1);
        keys.mouseDown (mouseAt (keys, c.fromX, 7));
        // A click without moving gets only a press and a release, no drag.
        if (c.toX != c.fromX)
            keys.mouseDrag (mouseAt (keys, c.toX, 7));
        // The release point is kept within the keyboard's 341-pixel width.
        keys.mouseUp (mouseAt (keys, juce::jlimit (0, 341, c.toX), 7));
        settle();
        EXPECT_EQ (rows->getLow (1).getValue(), c.shownLow);
        EXPECT_EQ (rows->getHigh (1).getValue(), c.shownHigh);
        // Change messages coalesce: one pair of keys goes out for the drag and the release.
        EXPECT_EQ (edits(), (std::vector<Edit> { { 1, 15, c.shownLow }, { 1, 16, c.shownHigh } }));
    }
}

TEST_F (ZoneRows, ProgramWheelSendsTheProgramNumber)
{
    load (1);
    auto& program = rows->getProgram (0);
    program.setValue (4999);
    clearReceived();
    juce::MouseWheelDetails w {};
    w.deltaY = 0.2f;
    program.mouseWheelMove (mouseAt (program, 50, 10), w);
    settle();
    EXPECT_EQ (edits(), (std::vector<Edit> { { 0, 14, 5000 } }));
    std::vector<std::pair<int, int>> halves;
    for (auto& m : keyboard->received().ofKind (ReceivedMidi::Kind::controller))
        if (m.channel == 0 && (m.data1 == 118 || m.data1 == 119))
            halves.push_back ({ m.data1, m.data2 });
    // One wheel step up turns 4999 into 5000, and the halves fit 5000 + 8192 = 13192 = 103 × 128 +
    // 8.
    EXPECT_EQ (halves, (std::vector<std::pair<int, int>> { { 118, 103 }, { 119, 8 } }));
}

TEST_F (ZoneRows, KeyTableEdges)
{
    struct Case { int note, left; };
    // Left edges step 35 pixels per octave of 12 notes: note 12 sits at 35, note 60 at 5 × 35 =
    // 175, and within an octave note 1 sits at 4 and note 11 at 30.
    for (auto c : { Case { 0, 0 }, Case { 1, 4 }, Case { 11, 30 }, Case { 12, 35 }, Case { 60, 175 }, Case { 127, 370 } })
        EXPECT_EQ (ZoneKeyClass::keyLeft (c.note), c.left) << c.note;
}
