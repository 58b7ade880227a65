/*
 * Checks HostBlockPieces, which tracks the longest block piece the framework may be handed and
 * moves the host's time and events to where a piece starts. announced, resumed and suspended
 * change the limit or the switched-off state that beginBlock and isSwitchedOff report;
 * setPieceStart shifts what timeOfPiece and placeInBlock give.
 */
#include <gtest/gtest.h>
#include "plugin/HostBlockPieces.h"

#include <cstdint>
#include <vector>

// What the VST 2 entry knows of the framework's preparation: the longest piece of a block it may
// hand it, whether a block after a switch-off reaches it, and the host's time and the plug-in's events
// of a piece, placed in the host's block.
TEST (HostBlockPieces, ThePiecesAreNoLongerThanTheFrameworkWasPreparedFor)
{
    struct Step { const char* what; int announce; bool resume, suspend, block; int longest; bool off; };
    // Going by the table, an announcement while resumed can lower the limit (64) but not raise it
    // (2048 keeps 512); a suspension right after a block switches off, while one with no block
    // since the last resume does not, and the next block then gets the 2048 announced before that
    // resume.
    const Step steps[] {
        { "before any size",                         0, false, false, true, HostBlockPieces::frameworkBlockSize, false },
        { "512 announced",                         512, false, false, true, 512, false },
        { "resumed",                                 0, true, false, true, 512, false },
        { "2,048 announced while resumed",        2048, false, false, true, 512, false },
        { "64 announced while resumed",             64, false, false, true, 64, false },
        { "switched off after a block",              0, false, true, false, 0, true },
        { "2,048 announced, resumed",             2048, true, false, false, 0, false },
        { "switched off before any block",           0, false, true, true, 2048, false },
    };
    HostBlockPieces pieces;
    for (const auto& s : steps)
    {
        if (s.announce != 0)
            pieces.announced (s.announce);
        if (s.resume)
            pieces.resumed();
        if (s.suspend)
            pieces.suspended();
        EXPECT_EQ (pieces.isSwitchedOff(), s.off) << s.what;
        if (s.block)
            EXPECT_EQ (pieces.beginBlock(), s.longest) << s.what;
    }
    // Sizes of 0 or below give 0 and huge ones are capped at maxBlockSize; 480 passes as it is.
    EXPECT_EQ (HostBlockPieces::usableBlockSize (0), 0);
    EXPECT_EQ (HostBlockPieces::usableBlockSize (-512), 0);
    EXPECT_EQ (HostBlockPieces::usableBlockSize (INT64_MAX), HostBlockPieces::maxBlockSize);
    EXPECT_EQ (HostBlockPieces::usableBlockSize (480), 480);
}

TEST (HostBlockPieces, APieceHasTheHostsTimeAndPlacesItsEventsFromItsStart)
{
    VstTimeInfo host {};
    host.samplePos = 96000.0;
    host.sampleRate = 48000.0;
    host.nanoSeconds = 1.0e9;
    host.tempo = 120.0;
    host.ppqPos = 7.5;          // half a beat before the third bar of 4/4
    host.barStartPos = 4.0;
    host.timeSigNumerator = 4;
    host.timeSigDenominator = 4;
    host.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;

    HostBlockPieces pieces;
    // With no piece start set, the host's own struct comes back rather than a copy.
    EXPECT_EQ (pieces.timeOfPiece (&host), &host) << "the first piece has the host's own";
    pieces.setPieceStart (24000);   // a beat at 120 bpm
    const auto* t = pieces.timeOfPiece (&host);
    // 24000 samples at 48 kHz is half a second: samplePos 96000 + 24000 = 120000, nanoSeconds 1e9
    // + 0.5e9, ppqPos 7.5 + 1 beat = 8.5, and the bar start moves from 4 to 8 because 8.5 is past
    // the bar that begins at 8 in 4/4.
    EXPECT_DOUBLE_EQ (t->samplePos, 120000.0);
    EXPECT_DOUBLE_EQ (t->nanoSeconds, 1.5e9);
    EXPECT_DOUBLE_EQ (t->ppqPos, 8.5);
    EXPECT_DOUBLE_EQ (t->barStartPos, 8.0);
    EXPECT_EQ (pieces.timeOfPiece (nullptr), nullptr);

    VstMidiEvent a {}, b {};
    a.deltaFrames = 0;
    b.deltaFrames = 100;
    // VstEvents is followed in memory by its event pointers, so the buffer is sized and aligned
    // for the struct plus two pointers.
    alignas (VstEvents) unsigned char storage[sizeof (VstEvents) + 2 * sizeof (VstEvent*)] {};
    auto* events = reinterpret_cast<VstEvents*> (storage);
    events->numEvents = 2;
    events->events[0] = reinterpret_cast<VstEvent*> (&a);
    events->events[1] = reinterpret_cast<VstEvent*> (&b);
    pieces.placeInBlock (events);
    // Each event's deltaFrames gains the piece start of 24000: 0 becomes 24000 and 100 becomes
    // 24100.
    EXPECT_EQ (a.deltaFrames, 24000);
    EXPECT_EQ (b.deltaFrames, 24100);
}
