/*
 * Drives MidiClockGenerator one block at a time with a HostTransport and checks the timing clock,
 * stop, continue and song position pointer messages it writes into a juce::MidiBuffer. Each test
 * keeps one generator across several run calls, so a later block sees the state that earlier
 * blocks left behind. Clocks are checked by their sample offset, and transport messages are
 * checked with the clocks filtered out. The numbers assume 48 kHz and 120 bpm, which gives 24
 * clocks per quarter note, 1000 samples apart.
 */
#include <gtest/gtest.h>
#include "link/MidiClockGenerator.h"

#include <cmath>
#include <tuple>

namespace
{
    constexpr double rate = 48000.0;   // at 120 bpm: 1000 samples per clock, 24000 per quarter note

    // One message as it left the generator: its sample offset within the block and its raw bytes.
    // Equality compares both fields, so a whole expected list can be matched with one EXPECT_EQ.
    struct Sent
    {
        int sample;
        std::vector<uint8_t> bytes;
        bool operator== (const Sent& o) const { return sample == o.sample && bytes == o.bytes; }
    };

    // Processes a single block of n samples at the fixed rate and flattens the buffer into Sent
    // records, in buffer order.
    std::vector<Sent> run (MidiClockGenerator& g, const HostTransport& t, int n)
    {
        juce::MidiBuffer out;
        g.processBlock (t, out, n, rate);
        std::vector<Sent> sent;
        for (const auto m : out)
            sent.push_back ({ m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes) });
        return sent;
    }

    // 0xF8 is the MIDI timing clock byte; dropping it leaves only the transport messages, whose
    // order then matters.
    std::vector<Sent> withoutClocks (const std::vector<Sent>& v)
    {
        std::vector<Sent> r;
        for (const auto& s : v)
            if (s.bytes != std::vector<uint8_t> { 0xF8 })
                r.push_back (s);
        return r;
    }

    // Keeps only the offsets of the clock bytes, so clock timing can be checked apart from
    // transport messages.
    std::vector<int> clockSamples (const std::vector<Sent>& v)
    {
        std::vector<int> r;
        for (const auto& s : v)
            if (s.bytes == std::vector<uint8_t> { 0xF8 })
                r.push_back (s.sample);
        return r;
    }

    HostTransport at (double ppq, bool playing)
    {
        HostTransport t;
        t.ppqPosition = ppq;
        t.isPlaying = playing;
        return t;
    }

    const std::vector<uint8_t> stop { 0xFC }, cont { 0xFB };
    // Song position pointer: 0xF2, then the 14-bit count of sixteenth notes as the low seven bits
    // and the high seven bits, so 16 gives 16, 0 and 16383 gives 127, 127.
    std::vector<uint8_t> songPosition (int s) { return { 0xF2, (uint8_t) (s & 127), (uint8_t) (s >> 7) }; }
}

TEST (MidiClock, StoppedThenStartedAtZero)
{
    MidiClockGenerator g;
    // The first stopped block announces stop and position once, at sample 0. An unchanged stopped
    // block after it sends nothing.
    EXPECT_EQ (run (g, at (0.0, false), 512), (std::vector<Sent> { { 0, stop }, { 0, songPosition (0) } }));
    EXPECT_TRUE (run (g, at (0.0, false), 512).empty());

    const auto first = run (g, at (0.0, true), 2500);
    EXPECT_EQ (withoutClocks (first), (std::vector<Sent> { { 0, cont } }));
    // Clocks fall on multiples of 1000 samples, so a 2500-sample block holds three: 0, 1000 and
    // 2000.
    EXPECT_EQ (clockSamples (first), (std::vector<int> { 0, 1000, 2000 }));
}

TEST (MidiClock, AlreadyPlayingFirstBlockSendsSongPositionButNoContinue)
{
    MidiClockGenerator g;
    const auto sent = run (g, at (0.0, true), 512);
    // With no earlier stopped block, the first playing block sends only the position and no
    // continue.
    EXPECT_EQ (withoutClocks (sent), (std::vector<Sent> { { 0, songPosition (0) } }));
}

TEST (MidiClock, StartAtOnePointThreeContinuesAtTheNextSixteenth)
{
    MidiClockGenerator g;
    // 1.3 quarter notes is 5.2 sixteenths; the pointer names the next whole sixteenth, 6, at ppq
    // 1.5.
    EXPECT_EQ (run (g, at (1.3, false), 512), (std::vector<Sent> { { 0, stop }, { 0, songPosition (6) } }));
    // 1.5 - 1.3 quarter notes is 4800 samples.
    const auto sent = run (g, at (1.3, true), 6000);
    EXPECT_EQ (withoutClocks (sent), (std::vector<Sent> { { 4800, cont } }));
}

TEST (MidiClock, StoppingSendsStopAndSongPositionOnce)
{
    MidiClockGenerator g;
    run (g, at (0.0, false), 512);
    run (g, at (0.0, true), 24000);
    // One quarter note of playing (24000 samples) ends at ppq 1.0, which is 4 sixteenths. The stop
    // and pointer are sent once, and further stopped blocks send nothing.
    EXPECT_EQ (run (g, at (1.0, false), 512), (std::vector<Sent> { { 0, stop }, { 0, songPosition (4) } }));
    EXPECT_TRUE (run (g, at (1.0, false), 512).empty());
    EXPECT_TRUE (run (g, at (1.0, false), 512).empty());
}

TEST (MidiClock, LoopGetsOneStopBeforeItsEndThenSongPositionAndContinueAfterTheWrap)
{
    MidiClockGenerator g;
    HostTransport t = at (4.0, false);
    t.isLooping = true;
    t.ppqLoopStart = 4.0;
    t.ppqLoopEnd = 8.0;
    run (g, t, 512);

    t.isPlaying = true;
    const int n = 480;   // 0.02 quarter notes per block
    std::vector<std::pair<double, Sent>> beforeWrap;
    // Each message's ppq is the block start plus its offset divided by 24000 samples per quarter
    // note.
    for (int block = 0; block < 200; ++block)   // exactly 4 quarter notes
    {
        for (const auto& s : withoutClocks (run (g, t, n)))
            beforeWrap.push_back ({ t.ppqPosition + s.sample / 24000.0, s });
        t.ppqPosition += n / 24000.0;
    }
    ASSERT_EQ (beforeWrap.size(), 2u);   // continue at 4, one stop before 8
    EXPECT_EQ (beforeWrap[0].second.bytes, cont);
    EXPECT_EQ (beforeWrap[1].second.bytes, stop);
    EXPECT_LT (beforeWrap[1].first, 8.0);
    // The stop must fall less than one clock (1/24 quarter note) before the loop end.
    EXPECT_GE (beforeWrap[1].first, 8.0 - 1.0 / 24.0 - 1e-9);

    t.ppqPosition = 4.0;   // the host wraps
    // After the wrap, the pointer gives 16 sixteenths (ppq 4 times 4), followed by continue, both
    // at sample 0.
    EXPECT_EQ (withoutClocks (run (g, t, n)), (std::vector<Sent> { { 0, songPosition (16) }, { 0, cont } }));
}

TEST (MidiClock, ClockOffStillWorksOutTheTransportMessages)
{
    MidiClockGenerator g;
    // With clocks off, the same transport decisions are still made and only the continue comes
    // out.
    g.clockEnabled = 0;
    run (g, at (0.0, false), 512);
    const auto sent = run (g, at (0.0, true), 5000);
    EXPECT_TRUE (clockSamples (sent).empty());
    EXPECT_EQ (sent, (std::vector<Sent> { { 0, cont } }));
}

TEST (MidiClock, OddBlockSizesKeepClocksOnAbsoluteMultiples)
{
    // Block sizes 1, 441 and 512 do not divide 1000, so clocks must be placed from the absolute
    // sample count rather than per block.
    for (int n : { 1, 441, 512 })
    {
        MidiClockGenerator g;
        HostTransport t = at (0.0, true);
        long long start = 0;
        int clocks = 0;
        while (start < 30000)
        {
            for (int s : clockSamples (run (g, t, n)))
            {
                EXPECT_EQ ((start + s) % 1000, 0) << "block size " << n;
                ++clocks;
            }
            start += n;
            t.ppqPosition = (double) start / 24000.0;
        }
        // Every multiple of 1000 below the final start must carry exactly one clock. For n = 512
        // the loop ends at 30208, which gives 30207 / 1000 + 1 = 31 clocks.
        EXPECT_EQ (clocks, (int) ((start - 1) / 1000 + 1)) << "block size " << n;
    }
}

TEST (MidiClock, GarbageFromTheHostProducesNothingAndKeepsState)
{
    const double nan = std::nan (""), inf = HUGE_VAL;
    struct Case { const char* what; double bpm, rate, ppq, loopEnd; };
    const Case cases[] = {
        { "zero tempo",          0.0,     rate, 2.0,     0.0 },
        { "negative tempo",      -120.0,  rate, 2.0,     0.0 },
        { "tiny tempo",          1e-300,  rate, 2.0,     0.0 },
        { "huge tempo",          1e300,   rate, 2.0,     0.0 },
        { "NaN tempo",           nan,     rate, 2.0,     0.0 },
        { "infinite tempo",      inf,     rate, 2.0,     0.0 },
        { "zero rate",           120.0,   0.0,  2.0,     0.0 },
        { "negative rate",       120.0,   -1.0, 2.0,     0.0 },
        { "huge rate",           120.0,   1e10, 2.0,     0.0 },
        { "infinite rate",       120.0,   inf,  2.0,     0.0 },
        { "NaN rate",            120.0,   nan,  2.0,     0.0 },
        { "NaN position",        120.0,   rate, nan,     0.0 },
        { "infinite position",   120.0,   rate, -inf,    0.0 },
        { "far position",        120.0,   rate, 1e300,   0.0 },
        { "NaN loop end",        120.0,   rate, 2.0,     nan },
        { "far loop end",        120.0,   rate, 2.0,     -1e300 },
    };
    auto state = [] (const MidiClockGenerator& g)
    {
        return std::tuple (g.running, g.pending, g.lastPosition, g.nextBoundary);
    };

    // Each bad value is tried on a fresh generator and on one already running at ppq 2, both
    // stopped and playing. The block must write nothing and leave running, pending, lastPosition
    // and nextBoundary as they were.
    for (bool wasRunning : { false, true })
        for (bool playing : { false, true })
            for (const auto& c : cases)
            {
                MidiClockGenerator g;
                if (wasRunning)
                    run (g, at (2.0, true), 512);
                const auto before = state (g);

                HostTransport t = at (c.ppq, playing);
                t.bpm = c.bpm;
                // A loop end of 0 stands for no loop, so only the loop-end cases turn looping on.
                t.isLooping = c.loopEnd != 0.0;
                t.ppqLoopEnd = c.loopEnd;
                juce::MidiBuffer out;
                g.processBlock (t, out, 512, c.rate);
                EXPECT_TRUE (out.isEmpty()) << c.what << (playing ? " playing" : " stopped");
                EXPECT_TRUE (state (g) == before) << c.what << (playing ? " playing" : " stopped");
            }

    // Sound values at the ends of what is taken still make clocks.
    MidiClockGenerator g;
    HostTransport t = at (0.0, true);
    // The largest tempo the transport accepts must still produce clocks within one 512-sample
    // block.
    t.bpm = HostTransport::maxTempo;
    EXPECT_FALSE (clockSamples (run (g, t, 512)).empty());
}

TEST (MidiClock, SongPositionIsClampedToFourteenBits)
{
    MidiClockGenerator g;
    // One generator encodes every position. Negative values, NaN and minus infinity give 0; 5000
    // quarter notes (20000 sixteenths) and infinity clamp to 16383, the largest 14-bit value.
    for (auto [ppq, expected] : { std::pair { -3.0, 0 }, { 1.3, 6 }, { 5000.0, 16383 }, { std::nan (""), 0 },
                                  { HUGE_VAL, 16383 }, { -HUGE_VAL, 0 } })
    {
        juce::MidiBuffer out;
        g.encodeSongPosition (ppq, out);
        // Each call writes into a fresh buffer, so the first message is the pointer just encoded.
        const auto m = (*out.begin()).getMessage();
        EXPECT_EQ (std::vector<uint8_t> (m.getRawData(), m.getRawData() + 3), songPosition (expected)) << ppq;
    }
}
