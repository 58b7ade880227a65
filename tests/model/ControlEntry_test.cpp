/*
 * Checks the parsing of control entry blocks and assignment blocks built by the modelimages
 * helpers. ControlEntryBlock::sizeAt must agree with what LayerHolder::parseEntryList accepts,
 * including blocks whose counts or text lengths claim more bytes than are there. LayerHolder keeps
 * several numbered entry lists and one assignment table, and assignment text is found by searching
 * those lists for each assignment's source identifier. ControlNames and ChainSegmentIndex are
 * checked on their own; ChainSegmentIndex walks a chain image to find its slots and the entry
 * segment that follows them.
 */
#include <gtest/gtest.h>

#include "model/ChainSegmentIndex.h"
#include "model/ControlEntryBlock.h"
#include "model/ControlNames.h"
#include "model/LayerHolder.h"
#include "support/ModelImages.h"

using namespace modelimages;

namespace
{
    // Builds n entries with consecutive identifiers from firstId, controller numbers 0 to n - 1,
    // and texts "Entry 0", "Entry 1" and so on. With the default firstId, entry 5 has identifier
    // 105.
    std::vector<Entry> entries (int n, int firstId = 100)
    {
        std::vector<Entry> out;
        for (int i = 0; i < n; ++i)
            out.push_back ({ firstId + i, i, text ("Entry " + std::to_string (i)) });
        return out;
    }
}

TEST (ControlEntryBlock, SizeWalkAndParseAgreeOnEveryBlock)
{
    struct Case { const char* name; Bytes block; int64_t size; int parsed; };
    auto longCount = entryBlock (entries (300));                    // a count above 255 is one number
    auto hostileCount = entryBlock (entries (2), 0x0102, 0xFFFF);   // the count claims far more than is there
    auto hostileLength = entryBlock (entries (3));
    put16 (hostileLength, 4 + (8 + 7) + 6, 0xFFFF);                 // entry 1's text runs past the end
    auto truncated = entryBlock (entries (2));
    truncated.resize (truncated.size() - 3);

    // Each case pairs a block with the size sizeAt must report and the number of entries the parse
    // must keep. The three-entry size 4 + 3 * 15 is a 4-byte header plus 15 bytes per entry: 8
    // fixed bytes and the 7 letters of "Entry n". That is also why the hostile length word sits at
    // 4 + 15 + 6, inside entry 1.
    const Case cases[] = {
        { "empty count", entryBlock ({}), 4, 0 },
        { "three entries", entryBlock (entries (3)), 4 + 3 * 15, 3 },
        { "count above 255", longCount, (int64_t) longCount.size(), 300 },
        { "hostile count", hostileCount, (int64_t) hostileCount.size(), 2 },
        { "hostile length", hostileLength, (int64_t) hostileLength.size(), 1 },
        { "truncated entry", truncated, (int64_t) truncated.size(), 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ControlEntryBlock::sizeAt (c.block, 0), c.size);
        LayerHolder h;
        h.parseEntryList (c.block, 4);
        // Blocks shorter than 20 bytes must leave the list empty whatever they claim. The 4-byte
        // empty-count block gives 0, and every other case gives its parsed count.
        EXPECT_EQ (h.getListCount (4), c.block.size() >= 20 ? c.parsed : 0);
    }
    // A block that starts in the middle of an image ends with it.
    Bytes image (50, 0);
    // With a nonzero word two bytes into the block that starts at 40, the reported size is cut to
    // the 10 bytes left in the 50-byte image. Starting at the image's end gives 0.
    put16 (image, 42, 5);
    EXPECT_EQ (ControlEntryBlock::sizeAt (image, 40), 10);
    EXPECT_EQ (ControlEntryBlock::sizeAt (image, 50), 0);
}

TEST (LayerHolder, ParsesIdentifiersControllersAndDescriptions)
{
    LayerHolder h;
    // Besides the text rules noted below, controller numbers 128 and 300 read back as -1, while 12
    // and 127 are kept as they are.
    h.parseEntryList (entryBlock ({ { 7, 12, Bytes { 5, 'C', 'u', 't' } },
                                    { 8, 128, text ("Amp") },
                                    { 9, 300, Bytes { 'R', 0, 'e', 0x85, 's' } },
                                    { 10, 127, Bytes { 0x90, 'Q' } } }, 0x1234), 2);
    EXPECT_EQ (h.getListCount (2), 4);
    EXPECT_EQ (h.getListHeaderWord (2), 0x1234);
    EXPECT_EQ (h.getDescription (2, 0), "Cut");     // a leading marker byte is not text
    EXPECT_EQ (h.getDescription (2, 1), "Amp");
    EXPECT_EQ (h.getDescription (2, 2), "Res");     // 0 and bytes from 0x80 are left out
    EXPECT_EQ (h.getDescription (2, 3), "Q");       // a byte from 0x80 first is a marker too
    EXPECT_EQ (h.getController (2, 0), 12);
    EXPECT_EQ (h.getController (2, 1), -1);
    EXPECT_EQ (h.getController (2, 2), -1);
    EXPECT_EQ (h.getController (2, 3), 127);
    EXPECT_EQ (h.getIdentifier (2, 2), 9);
    // List 1 was never parsed, so its count is 0, and a description past the count reads as an
    // empty string.
    EXPECT_EQ (h.getListCount (1), 0);
    EXPECT_EQ (h.getDescription (1, 0), "");
}

TEST (LayerHolder, ShorterListKeepsIdentifiersButEmptiesDescriptions)
{
    LayerHolder h;
    h.parseEntryList (entryBlock (entries (10, 500)), 2);
    // List 1 is parsed with ten entries and then three. The second parse sets the count to 3 and
    // empties the descriptions beyond it, yet identifier 105 from the first parse is still
    // readable at index 5.
    h.parseEntryList (entryBlock (entries (10, 100)), 1);
    h.parseEntryList (entryBlock (entries (3, 100)), 1);

    EXPECT_EQ (h.getListCount (1), 3);
    EXPECT_EQ (h.getIdentifier (1, 5), 105);
    EXPECT_EQ (h.getDescription (1, 5), "");
    EXPECT_EQ (h.getDescription (2, 5), "Entry 5");   // list 2 untouched

    // 10 to 19 bytes empty the list and change nothing else; fewer are never parsed by the edit.
    h.parseEntryList (Bytes (15, 0), 1);
    EXPECT_EQ (h.getListCount (1), 0);
    EXPECT_EQ (h.getIdentifier (1, 2), 102);

    // More than 39 entries grow the arrays.
    h.parseEntryList (entryBlock (entries (45, 0)), 3);
    EXPECT_EQ (h.getListCount (3), 45);
    EXPECT_EQ (h.getDescription (3, 44), "Entry 44");
}

TEST (LayerHolder, AssignmentsQueriesAndHostileCounts)
{
    LayerHolder h;
    // Identifiers 71, 72 and 13 each appear in more than one list, so the search order decides
    // which text an assignment gets. For example, 72 is in lists 3 and 1 and comes back with list
    // 3's text.
    h.parseEntryList (entryBlock ({ { 71, 1, text ("Knob list4") } }), 4);
    h.parseEntryList (entryBlock ({ { 71, 1, text ("Knob list3") }, { 72, 1, text ("Knob3 list3") } }), 3);
    h.parseEntryList (entryBlock ({ { 13, 1, text ("Slider list1") }, { 72, 1, text ("Knob3 list1") } }), 1);
    h.parseEntryList (entryBlock ({ { 14, 1, text ("Knob5 list2") }, { 13, 1, text ("Slider list2") } }), 2);

    // The expectations below read each record as slot, source, value and target. Slot 4 names "Prg
    // Insert", 12 names "Layer Insert 8" and 13 names nothing. A value of -1 shows as "---", and a
    // target of 127 falls back to the source's name. Source 99 is in no list, so its text is
    // empty.
    h.parseAssignBlock (assignBlock ({ { 4, 71, 10, 127 }, { 2, 72, -1, 13 }, { 12, 13, 0, 29 },
                                       { 3, 14, 5, 127 }, { 13, 99, 1, 99 } }));
    EXPECT_EQ (h.getAssignCount(), 5);
    EXPECT_EQ (h.getDisplayRowCount(), 5);
    EXPECT_EQ (h.getAssignValueText (0), "10");
    EXPECT_EQ (h.getAssignValueText (1), "---");
    EXPECT_EQ (h.getAssignSubSystemName (0), "Prg Insert");
    EXPECT_EQ (h.getAssignSubSystemName (2), "Layer Insert 8");
    EXPECT_EQ (h.getAssignSubSystemName (4), "");
    EXPECT_EQ (h.getAssignSourceName (0), "KNOB 1");
    EXPECT_EQ (h.getAssignTargetName (0), "KNOB 1");          // 127: use the source
    EXPECT_EQ (h.getAssignTargetName (2), "VARIATION");
    // Lists are searched in the order 4, 3, 1, 2.
    EXPECT_EQ (h.getAssignText (0), "Knob list4");
    EXPECT_EQ (h.getAssignText (1), "Knob3 list3");
    EXPECT_EQ (h.getAssignText (2), "Slider list1");
    EXPECT_EQ (h.getAssignText (3), "Knob5 list2");
    EXPECT_EQ (h.getAssignText (4), "");
    // An index past the assignment count reads as 0.
    EXPECT_EQ (h.getAssignValue (1000), 0);

    // A count far beyond the block takes only the records that are there; more than 39 grow.
    std::vector<Assign> many;
    for (int i = 0; i < 60; ++i)
        many.push_back ({ 1, (int8_t) i, (int8_t) i, 127 });
    // The count word claims 0xFFFF but only 60 records follow, so 60 are kept. Index 60 lies past
    // them and reads 0.
    h.parseAssignBlock (assignBlock (many, 0, 0xFFFF));
    EXPECT_EQ (h.getAssignCount(), 60);
    EXPECT_EQ (h.getAssignValue (59), 59);
    EXPECT_EQ (h.getAssignValue (60), 0);

    // A 5-byte block leaves the table with no assignments, and text lookups then give empty
    // strings.
    h.parseAssignBlock (Bytes (5, 0));
    EXPECT_EQ (h.getAssignCount(), 0);
    EXPECT_EQ (h.getAssignText (0), "");
}

TEST (LayerHolder, RoleMapDefaultsAndMatchesPastTheAssignmentCount)
{
    LayerHolder h;
    // Thirty-nine records, with sources 6, 73, 73 and 94 placed at positions 2, 5, 30 and 7; the
    // role checks below look for these sources.
    std::vector<Assign> records (39, Assign { 0, 0, 0, 0 });
    records[2].source = 6;
    records[5].source = 73;
    records[30].source = 73;
    records[7].source = 94;

    // All 39 positions are assignments: nothing is scanned, the map holds its defaults.
    h.parseAssignBlock (assignBlock (records));
    // getRoleMap returns 100 values indexed by role. The pairs below are the values the map holds
    // when no scanned position matches.
    auto map = h.getRoleMap();
    ASSERT_EQ (map.size(), 100u);
    const std::pair<int, int> defaults[] = { { 72, 1 }, { 73, 3 }, { 74, 25 }, { 75, 4 }, { 80, 9 }, { 43, 17 },
                                             { 44, 16 }, { 45, 14 }, { 46, 15 }, { 9, 18 }, { 68, 23 },
                                             { 69, 24 }, { 70, 22 }, { 12, 19 } };
    for (auto [role, value] : defaults)
        EXPECT_EQ (map[(size_t) role], value) << role;

    // Three assignments: positions 3..38 still hold the earlier sources and are scanned; a later
    // match wins; position 2 lies inside the count and is not scanned.
    records.resize (3);
    // Only the count drops to 3, and the test expects positions 5, 30 and 7 to keep their sources
    // from the 39-record parse. Roles 43 and 68 then take positions 30 and 7, while roles 72 and
    // 12 keep their defaults 1 and 19.
    h.parseAssignBlock (assignBlock (records));
    map = h.getRoleMap();
    EXPECT_EQ (map[72], 1);
    EXPECT_EQ (map[43], 30);
    EXPECT_EQ (map[68], 7);
    EXPECT_EQ (map[12], 19);
}

TEST (ControlNames, SlotAndControllerNames)
{
    // Slots 5 to 12 run from "Layer Insert 1" to "Layer Insert 8". Numbers outside 0 to 12 give an
    // empty name.
    const std::pair<int, const char*> slots[] = { { 0, "Global" }, { 1, "Synth" }, { 2, "Aux 1" }, { 3, "Aux 2" },
                                                  { 4, "Prg Insert" }, { 5, "Layer Insert 1" }, { 12, "Layer Insert 8" },
                                                  { 13, "" }, { -1, "" } };
    for (auto [n, name] : slots)
        EXPECT_EQ (ControlNames::getFxSlotName (n), name) << n;

    // Both 69 and 83 name "SWITCH 4", so names do not map one to one. 0 and 127 fall back to
    // "CONTROLLER #n", 128 gives "Description", 129 gives "CC# 129" and -1 gives "NONE".
    const std::pair<int, const char*> sources[] = {
        { 1, "MOD WHEEL" }, { 3, "KNOB 8" }, { 22, "SLIDER 3" }, { 28, "SLIDER 9" }, { 29, "VARIATION" },
        { 69, "SWITCH 4" }, { 83, "SWITCH 4" }, { 80, "SWITCH 1" }, { 90, "SWITCH 9" }, { 73, "KNOB 2" },
        { 0, "CONTROLLER #0" }, { 127, "CONTROLLER #127" }, { 128, "Description" }, { 129, "CC# 129" },
        { -1, "NONE" } };
    for (auto [n, name] : sources)
        EXPECT_EQ (ControlNames::getControllerSourceName (n), name) << n;
}

TEST (ChainSegmentIndex, FindsSlotsAndSegmentAndStopsInsideTheImage)
{
    Bytes chain (400, 0);
    chain[20] = 20;                       // bytes 18, 19, 20: 0, 0, 20
    for (int i = 0; i < 18; ++i)
        chain[(size_t) i] = 'A';
    // The slot count sits 349 bytes past the start at 20, at 369. Each slot is 8 bytes plus two
    // per word counted at its offset 6: 3 words make the slot at 370 14 bytes long, so the next
    // slot starts at 384, and 0 words make that one 8 bytes, ending at 392.
    chain[20 + 349] = 2;                  // two slots from 370
    put16 (chain, 370, 0x0123);
    put16 (chain, 376, 3);                // 8 + 6 bytes
    put16 (chain, 384, 0x0456);
    put16 (chain, 390, 0);                // 8 bytes
    // Cutting the image to 392 removes the padding, so the appended entry segment starts right
    // after the last slot.
    chain.resize (392);
    const auto segment = entryBlock (entries (2));
    chain.insert (chain.end(), segment.begin(), segment.end());

    ChainSegmentIndex idx;
    EXPECT_EQ (ChainSegmentIndex::findSegmentStart (chain), 20);
    EXPECT_EQ (idx.getSegmentBytes (chain), segment);
    EXPECT_EQ (idx.slotCount, 2);
    EXPECT_EQ (idx.slotStarts, (std::vector<int> { 370, 384 }));
    EXPECT_EQ (idx.slotValues, (std::vector<int> { 0x0123, 0x0456 }));
    EXPECT_EQ (idx.slotSizes, (std::vector<int> { 14, 8 }));
    EXPECT_EQ (idx.segmentStart, 392);

    // Hostile slot and word counts: the walk ends at the image's end.
    auto hostile = chain;
    hostile[20 + 349] = 127;
    put16 (hostile, 376, 0xFFFF);
    // indexSegment reuses idx, so every field reflects only the hostile image afterwards.
    idx.indexSegment (hostile);
    EXPECT_EQ (idx.slotCount, 1);
    EXPECT_EQ (idx.segmentStart, (int) hostile.size());
    EXPECT_TRUE (idx.getSegmentBytes (hostile).empty());

    // No marker, or 20 bytes or less: no segment.
    Bytes plain (400, 1);
    EXPECT_EQ (ChainSegmentIndex::findSegmentStart (plain), -1);
    EXPECT_TRUE (idx.getSegmentBytes (plain).empty());
    // The test expects getSegmentBytes on an image without a marker to reset slotCount to 0.
    EXPECT_EQ (idx.slotCount, 0);
    EXPECT_EQ (ChainSegmentIndex::findSegmentStart (Bytes (20, 0)), -1);
}
