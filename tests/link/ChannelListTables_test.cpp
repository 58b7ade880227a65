/*
 * Checks how refresh turns one channel's assignment records into per-list controller entries and
 * returns the records it listed, that a later refresh replaces a channel's lists, and that
 * out-of-range queries read as empty.
 */
#include <gtest/gtest.h>
#include "link/ChannelListTables.h"

using A = ChannelListTables::Assignment;

TEST (ChannelListTables, EachControllerIsListedOnceInItsFirstSubsystem)
{
    ChannelListTables t;
    // Records read as subsystem, value, controller and text; subsystem 0, controllers 0, 32 and
    // -4, and the repeated 74 are left out, so three records are listed.
    const auto listed = t.refresh (3, { { 1, 10, 74, "Cutoff" }, { 2, 20, 74, "Again" }, { 4, 30, 91, "Rev" },
                                        { 3, 0, 32, "Bank" }, { 0, 0, 75, "No system" }, { 2, 5, 0, "Bank MSB" },
                                        { 3, 9, 93, "Chorus" }, { 1, 1, -4, "Negative" } });
    EXPECT_EQ (t.getCount (0, 3), 1);
    EXPECT_EQ (t.getEntry (0, 3, 0), 74);
    EXPECT_EQ (t.getCount (1, 3), 1);
    // Subsystem 4's controller sits in list 1 and subsystem 3's in list 3, while subsystem 2 only
    // repeats 74 or names 0, so list 2 stays empty.
    EXPECT_EQ (t.getEntry (1, 3, 0), 91);
    EXPECT_EQ (t.getCount (2, 3), 0);
    EXPECT_EQ (t.getCount (3, 3), 1);
    EXPECT_EQ (t.getEntry (3, 3, 0), 93);
    ASSERT_EQ (listed.size(), 3u);
    EXPECT_EQ (listed[0].text, "Cutoff");
    EXPECT_EQ (listed[0].value, 10);
    for (int ch : { 0, 2, 4, 15 })
        EXPECT_EQ (t.getCount (0, ch), 0);
}

TEST (ChannelListTables, ARefreshShrinksTheCountsAndBoundsEveryList)
{
    ChannelListTables t;
    std::vector<A> many;
    for (int c = 1; c < 128; ++c)
        many.push_back ({ 1, 0, c, {} });
    t.refresh (0, many);
    EXPECT_EQ (t.getCount (0, 0), 126);   // every controller but 0 and 32
    t.refresh (0, { { 1, 0, 7, {} } });
    EXPECT_EQ (t.getCount (0, 0), 1);
    // Channel 16 is past the last channel, so nothing is listed; entry 500 and list 4 also read as
    // 0.
    EXPECT_TRUE (t.refresh (16, many).empty());
    EXPECT_EQ (t.getEntry (0, 0, 500), 0);
    EXPECT_EQ (t.getCount (4, 0), 0);
}
