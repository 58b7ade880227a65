#include <gtest/gtest.h>

#include "link/LockFreeRing.h"
#include "link/OutputSendQueue.h"

#include <atomic>
#include <thread>
#include <vector>

// The rings start on untouched zeroed storage: their turn counters count from each slot's own index.
// These run them over many laps, full and empty, and from several threads at once.

TEST (Rings, ARingKeepsOrderOverManyLapsAndKnowsWhenItIsFull)
{
    LockFreeRing<uint32_t, 8> ring;
    uint32_t next = 0, expected = 0, out = 0;
    for (int lap = 0; lap < 50; ++lap)
    {
        const int fill = 1 + lap % 8;
        for (int i = 0; i < fill; ++i)
            ASSERT_TRUE (ring.tryPush (next++, (uint32_t) i));
        if (fill == 8)
        {
            EXPECT_FALSE (ring.tryPush (999)) << "full at exactly its capacity";
        }
        while (ring.tryPop (out))
            ASSERT_EQ (out, expected++);
    }
    EXPECT_EQ (expected, next);

    // A writer that finds it full drops the oldest: the newest eight remain, in order.
    for (uint32_t v = 0; v < 20; ++v)
        ring.pushDroppingOldest (v);
    EXPECT_EQ (ring.numDropped(), 12u);
    for (uint32_t v = 12; v < 20; ++v)
    {
        ASSERT_TRUE (ring.tryPop (out));
        EXPECT_EQ (out, v);
    }
    EXPECT_FALSE (ring.tryPop (out));
}

TEST (Rings, ManyWritersAndReadersLoseNothingAndKeepEachWritersOrder)
{
    constexpr int writers = 4, readers = 2, perWriter = 20000;
    LockFreeRing<uint32_t, 64> ring;
    std::atomic<int> taken { 0 };
    std::vector<std::vector<uint32_t>> seen (readers);

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w] {
            for (uint32_t i = 0; i < (uint32_t) perWriter; ++i)
                while (! ring.tryPush (((uint32_t) w << 24) | i))
                    std::this_thread::yield();
        });
    for (int r = 0; r < readers; ++r)
        threads.emplace_back ([&, r] {
            uint32_t v = 0;
            while (taken.load() < writers * perWriter)
                if (ring.tryPop (v))
                {
                    seen[(size_t) r].push_back (v);
                    ++taken;
                }
        });
    for (auto& t : threads)
        t.join();

    // Each reader sees each writer's values in increasing order; together they saw every value once.
    std::vector<int> count ((size_t) writers * perWriter, 0);
    for (const auto& values : seen)
    {
        std::vector<int64_t> last ((size_t) writers, -1);
        for (auto v : values)
        {
            const auto w = v >> 24, i = v & 0xFFFFFF;
            ASSERT_GT ((int64_t) i, last[w]);
            last[w] = i;
            ++count[(size_t) w * perWriter + i];
        }
    }
    for (int c : count)
        ASSERT_EQ (c, 1);
}

TEST (Rings, SendQueueRecordsOfEverySizeArriveWholeOverManyLaps)
{
    OutputSendQueue queue (16);
    queue.setAcceptingMessages (true);
    constexpr int records = 3000;

    std::thread writer ([&] {
        std::vector<uint8_t> payload;
        for (int r = 0; r < records; ++r)
        {
            payload.resize ((size_t) (r * 37) % 300);    // 0 to 299 bytes: one slot to thirteen
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] = (uint8_t) (r + (int) i);
            while (! queue.push (OutputSendQueue::Kind::message, (double) r, payload.data(), payload.size()))
                std::this_thread::yield();
        }
    });

    OutputSendQueue::Header header {};
    std::vector<uint8_t> payload;
    for (int r = 0; r < records;)
    {
        if (! queue.pop (header, payload))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ (header.stamp, (double) r);
        ASSERT_EQ (payload.size(), (size_t) (r * 37) % 300);
        for (size_t i = 0; i < payload.size(); ++i)
            ASSERT_EQ (payload[i], (uint8_t) (r + (int) i)) << "record " << r << " byte " << i;
        ++r;
    }
    writer.join();
    EXPECT_TRUE (queue.isEmpty());

    // Larger than the whole queue: dropped and counted (as is every push the writer above retried on
    // a full queue). Closed to messages: other kinds still pass.
    const auto droppedBefore = queue.numDropped();
    std::vector<uint8_t> huge (16 * OutputSendQueue::slotBytes + 1);
    EXPECT_FALSE (queue.push (OutputSendQueue::Kind::message, 0.0, huge.data(), huge.size()));
    EXPECT_EQ (queue.numDropped(), droppedBefore + 1);
    queue.setAcceptingMessages (false);
    const uint8_t note[] { 0x90, 60, 100 };
    EXPECT_FALSE (queue.push (OutputSendQueue::Kind::message, 0.0, note, 3));
    EXPECT_TRUE (queue.push (OutputSendQueue::Kind::parameter, 0.0, note, 3));
}

TEST (Rings, SendQueueKeepsItsReserveForWhatEndsASound)
{
    // 64 slots, 16 of them set aside.
    OutputSendQueue queue (64, 16);
    queue.setAcceptingMessages (true);
    const auto push = [&] (std::vector<uint8_t> m, size_t leaveFree = 0)
    {
        return queue.push (OutputSendQueue::Kind::message, 0.0, m.data(), m.size(), 0, leaveFree);
    };
    const std::vector<uint8_t> controller { 0xB0, 1, 5 }, noteOn { 0x90, 60, 100 };

    // A sender may ask for room to stay free: half the 48 here.
    int taken = 0;
    while (push (controller, 24))
        ++taken;
    EXPECT_EQ (taken, 24);
    EXPECT_EQ (queue.roomBesidesReserve(), 24u);
    while (push (controller))
        ++taken;
    EXPECT_EQ (taken, 48);
    EXPECT_EQ (queue.roomBesidesReserve(), 0u);

    // Full for everything else, the queue still takes what ends a sound, of every kind, 16 in all.
    struct Case { const char* what; std::vector<uint8_t> bytes; bool takesReserve; };
    const Case cases[] {
        { "note-off",                 { 0x83, 60, 0 },    true },
        { "note-on of velocity 0",    { 0x93, 60, 0 },    true },
        { "all-notes-off",            { 0xB3, 123, 0 },   true },
        { "sustain released",         { 0xB3, 64, 63 },   true },
        { "sustain held",             { 0xB3, 64, 64 },   false },
        { "note-on",                  { 0x93, 60, 1 },    false },
        { "note-off, too short",      { 0x83, 60 },       false },
        { "clock",                    { 0xF8 },           false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (push (c.bytes), c.takesReserve) << c.what;
    EXPECT_FALSE (queue.push (OutputSendQueue::Kind::parameter, 0.0, noteOn.data(), 3));
    for (taken = 4; push ({ 0x80, 1, 0 }); ++taken) {}
    EXPECT_EQ (taken, 16);

    // Read, it takes everything again.
    OutputSendQueue::Header header {};
    std::vector<uint8_t> payload;
    int read = 0;
    while (queue.pop (header, payload))
        ++read;
    EXPECT_EQ (read, 64);
    EXPECT_TRUE (push (noteOn));
}
