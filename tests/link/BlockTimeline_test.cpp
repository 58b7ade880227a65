#include <gtest/gtest.h>
#include "link/BlockTimeline.h"

#include <cmath>

// Blocks of 480 samples at 48 kHz (10 ms each), handed over at the clock times given: where each
// starts on the send clock, and where its last sample lies.
TEST (BlockTimeline, BlocksFollowTheHostsSamplesAndNeverStartBeforeThePresent)
{
    struct Case { const char* what; std::vector<double> handedOverAt; std::vector<double> startsAt; };
    const double fast = 10.0 * (1.0 - BlockTimeline::catchUp);
    const Case cases[] {
        { "in real time, one block late",     { 1000, 1010, 1020.5, 1030 },  { 1000, 1010, 1020.5, 1030.5 } },
        { "back to back, a little fast",      { 1000, 1000, 1000, 1000 },    { 1000, 1010, 1010 + fast, 1010 + 2 * fast } },
        { "late after being ahead",           { 1000, 1000, 1100 },          { 1000, 1010, 1100 } },
    };
    for (const auto& c : cases)
    {
        BlockTimeline timeline;
        for (size_t b = 0; b < c.handedOverAt.size(); ++b)
        {
            ASSERT_TRUE (timeline.beginBlock (c.handedOverAt[b], 480, 48000.0));
            EXPECT_NEAR (timeline.at (0), c.startsAt[b], 1e-9) << c.what << ", block " << b;
            EXPECT_GE (timeline.at (0), c.handedOverAt[b]) << c.what << ", block " << b;
        }
    }

    // However many blocks come at once, they run at most maxLeadMs ahead of the clock.
    BlockTimeline timeline;
    for (int b = 0; b < 1000; ++b)
        timeline.beginBlock (5000.0, 480, 48000.0);
    EXPECT_NEAR (timeline.at (0), 5000.0 + BlockTimeline::maxLeadMs, 1e-9);

    // The output delay is for every sample but the block's first; a rate or clock that is no number
    // gives no block, and the next starts at the present.
    ASSERT_TRUE (timeline.beginBlock (9000.0, 480, 48000.0));
    EXPECT_EQ (timeline.delayed (0, 7), 9000.0);
    EXPECT_EQ (timeline.delayed (48, 7), 9008.0);
    for (const double rate : { 0.0, -48000.0, std::nan (""), HUGE_VAL })
        EXPECT_FALSE (timeline.beginBlock (9100.0, 480, rate)) << rate;
    EXPECT_FALSE (timeline.beginBlock (std::nan (""), 480, 48000.0));
    ASSERT_TRUE (timeline.beginBlock (9050.0, 480, 48000.0));
    EXPECT_EQ (timeline.at (0), 9050.0);
}
