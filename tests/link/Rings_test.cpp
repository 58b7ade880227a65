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

// A writer with a block's worth of values claims them with one compare-and-swap; beside writers of
// single values and a reader, every value is read once or counted dropped, each writer's in its order.
TEST (Rings, RunsClaimedTogetherKeepTheirOrderAndDropOnlyTheOldest)
{
    {
        LockFreeRing<uint32_t, 8> ring;
        const uint32_t values[20] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };
        uint32_t out = 0;
        ring.pushAllDroppingOldest (values, 3);
        EXPECT_EQ (ring.pushAllDroppingOldest (values + 3, 17), 12u) << "the newest eight stay";
        for (uint32_t v = 12; v < 20; ++v)
        {
            ASSERT_TRUE (ring.tryPop (out));
            EXPECT_EQ (out, v);
        }
        EXPECT_FALSE (ring.tryPop (out));
        ring.pushAllDroppingOldest (values, 0);
        EXPECT_FALSE (ring.tryPop (out));
    }

    constexpr uint32_t runWriters = 2, singleWriters = 2, perWriter = 30000;
    LockFreeRing<uint32_t, 64> ring;
    std::atomic<uint64_t> dropped { 0 };
    std::atomic<int> writing { (int) (runWriters + singleWriters) };
    std::vector<std::thread> threads;
    for (uint32_t w = 0; w < runWriters + singleWriters; ++w)
        threads.emplace_back ([&, w] {
            std::vector<uint32_t> run;
            for (uint32_t i = 0; i < perWriter;)
            {
                if (w < runWriters)
                {
                    run.clear();
                    for (uint32_t n = 1 + i % 41; n > 0 && i < perWriter; --n)
                        run.push_back ((w << 24) | i++);
                    dropped += ring.pushAllDroppingOldest (run.data(), run.size());
                }
                else
                {
                    dropped += ring.pushDroppingOldest ((w << 24) | i++);
                }
            }
            --writing;
        });
    std::vector<uint32_t> seen;
    uint32_t v = 0;
    while (writing.load() > 0 || ring.size() > 0)
        if (ring.tryPop (v))
            seen.push_back (v);
    for (auto& t : threads)
        t.join();

    std::vector<int64_t> last (runWriters + singleWriters, -1);
    for (auto value : seen)
    {
        const auto w = value >> 24, i = value & 0xFFFFFF;
        ASSERT_GT ((int64_t) i, last[w]) << "writer " << w;
        last[w] = i;
    }
    EXPECT_EQ (seen.size() + dropped.load(), (size_t) (runWriters + singleWriters) * perWriter);
    EXPECT_EQ (ring.numDropped(), dropped.load());
}

// The send queue's runs (the audio thread's block of host events): looked at, decided, claimed at the
// position seen and written. Beside a writer of single records, every record arrives whole, each
// writer's in its order; a run is claimed again after another writer claimed first.
TEST (Rings, SendQueueRunsClaimedTogetherArriveWholeBesideSingleRecords)
{
    OutputSendQueue queue (64);
    queue.setAcceptingMessages (true);
    constexpr int records = 4000;
    const auto bytesOf = [] (int writer, int r) { return std::vector<uint8_t> ((size_t) (r * 13 + writer) % 60, (uint8_t) (r + writer)); };

    std::thread runs ([&] {
        for (int r = 0; r < records;)
        {
            auto run = queue.beginRun();
            std::vector<std::vector<uint8_t>> admitted;
            for (int n = r; n < records && n < r + 1 + r % 7; ++n)
            {
                auto bytes = bytesOf (0, n);
                if (! run.admit (bytes.data(), bytes.size(), 0))
                    break;
                admitted.push_back (std::move (bytes));
            }
            if (admitted.empty() || ! queue.claim (run))   // full, or another writer came first
            {
                std::this_thread::yield();
                continue;
            }
            auto position = run.start();
            for (const auto& bytes : admitted)
                position += queue.writeClaimed (position, OutputSendQueue::Kind::message, (double) r++, bytes.data(), bytes.size());
        }
    });
    std::thread singles ([&] {
        for (int r = 0; r < records; ++r)
        {
            const auto bytes = bytesOf (1, r);
            while (! queue.push (OutputSendQueue::Kind::parameter, (double) r, bytes.data(), bytes.size()))
                std::this_thread::yield();
        }
    });

    OutputSendQueue::Header header {};
    std::vector<uint8_t> payload;
    int next[2] { 0, 0 };
    while (next[0] < records || next[1] < records)
    {
        if (! queue.pop (header, payload))
            continue;
        const int writer = header.kind == OutputSendQueue::Kind::message ? 0 : 1;
        ASSERT_EQ (header.stamp, (double) next[writer]) << "writer " << writer;
        ASSERT_EQ (payload, bytesOf (writer, next[writer])) << "writer " << writer << " record " << next[writer];
        ++next[writer];
    }
    runs.join();
    singles.join();
    EXPECT_TRUE (queue.isEmpty());

    // Closed to messages: nothing is claimed.
    queue.setAcceptingMessages (false);
    auto closed = queue.beginRun();
    const uint8_t note[] { 0x90, 60, 100 };
    EXPECT_FALSE (closed.isAccepting());
    EXPECT_FALSE (closed.admit (note, 3, 0));
    EXPECT_FALSE (queue.claim (closed));
    EXPECT_TRUE (queue.isEmpty());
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

    // A run claimed at once keeps the same rule, and its writer may withhold the reserve from a
    // message (a note-off for a note that does not sound ends nothing). Not claimed, it takes nothing.
    {
        auto run = queue.beginRun();
        const uint8_t off[] { 0x83, 60, 0 }, on[] { 0x93, 60, 1 };
        EXPECT_FALSE (run.admit (on, 3, 0));
        EXPECT_FALSE (run.admit (off, 3, 0, false));
        EXPECT_TRUE (run.admit (off, 3, 0));
        EXPECT_EQ (run.slots(), 1u);
    }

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
