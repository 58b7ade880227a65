#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <atomic>
#include <cstdint>

// How the VST 2 entry hands the framework the host's blocks. Where a host hands a null or shared
// output (a disabled output), the framework's wrapper works in channels of its own, made at its first
// such block with room for twice the block size it knew then; its suspend frees the arrays its blocks
// write into, and only its resume makes them again. So:
// - a block longer than the framework was prepared for (the size it resumed with, or a smaller one
//   the host announced since) reaches it in pieces of that size, back to back, each with the host's
//   events that fall in it (HostEventInbox) and the host's time moved to its start;
// - a block after a switch-off that followed a block, before the next switch-on, never reaches it:
//   the audio passes through.
// The host's threads tell it what they passed on to the framework; the audio thread asks it, and
// nothing here allocates, locks or waits.
class HostBlockPieces
{
public:
    // The block size the framework prepares with before a host announces one.
    static constexpr int frameworkBlockSize = 1024;
    // The longest block the framework is prepared for: longer ones a host announces are cut to this.
    static constexpr int maxBlockSize = 1 << 16;

    // What of a block size a host announces goes on to the framework: 0 for none at all (not a
    // length), the longest it is prepared for past that.
    static int usableBlockSize (VstIntPtr frames) noexcept;

    // The host's thread, once the framework has it: a block size announced, a switch-on, a switch-off.
    void announced (int frames) noexcept;
    void resumed() noexcept;
    void suspended() noexcept;

    // The audio thread, as a block begins: whether the framework is switched off (the block passes
    // audio through), else the longest piece it may be handed.
    bool isSwitchedOff() const noexcept;
    int beginBlock() noexcept;

    // The audio thread: where the piece in hand begins in the host's block (0 outside pieces).
    void setPieceStart (int frame) noexcept;
    int pieceStart() const noexcept        { return start.load (std::memory_order_relaxed); }

    // The host's time for the piece in hand: its position moved on by the frames before the piece
    // (the host told it for the block's start). Audio thread; valid until the next piece.
    const VstTimeInfo* timeOfPiece (const VstTimeInfo* host) noexcept;
    // The plug-in's events for the host, placed by the piece, placed in the host's block instead.
    void placeInBlock (VstEvents* events) const noexcept;

private:
    std::atomic<int> announcedFrames { frameworkBlockSize }, preparedFrames { frameworkBlockSize };
    std::atomic<bool> blockSinceResume { false }, switchedOff { false };
    std::atomic<int> start { 0 };
    VstTimeInfo time {};
};
