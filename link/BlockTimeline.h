#pragma once

#include <algorithm>
#include <cmath>

// Where the audio thread's blocks lie on the send clock. A host does not always process a block when
// it plays it: it catches up after running late, splits a period into sub-blocks, processes ahead of
// time or bounces offline, and then hands blocks over back to back. Their messages must still reach
// the keyboard as far apart as the host's samples place them, so each block starts where the one
// before ended, never before the clock's present: a block that comes later than that starts at the
// present. While blocks run ahead of the clock they run a little fast, so that a lead taken up once
// (a block late by a scheduling hiccup, a sound card's clock a little faster than the system's) does
// not delay everything after it for good. A host further ahead than maxLeadMs (an offline bounce) is
// followed no further: its blocks then go as they come, in their order, and the keyboard does not go
// on playing long after the host has stopped. Audio thread only.
class BlockTimeline
{
public:
    // The share by which blocks ahead of the clock run fast, and how far ahead they may run.
    static constexpr double catchUp = 0.01;
    static constexpr double maxLeadMs = 2000.0;

    // Starts the next block of numSamples at sampleRate, handed over at nowMs. False when no stamp can
    // come from them (a rate or a clock reading that is no number); the block after starts afresh.
    bool beginBlock (double nowMs, int numSamples, double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || ! std::isfinite (nowMs) || numSamples < 0)
        {
            following = false;
            return false;
        }
        const double nominal = 1000.0 / sampleRate;
        const bool ahead = following && nextStartMs > nowMs;
        startMs = ahead ? std::min (nextStartMs, nowMs + maxLeadMs) : nowMs;
        msPerSample = ahead ? nominal * (1.0 - catchUp) : nominal;
        nextStartMs = startMs + msPerSample * numSamples;
        following = true;
        return true;
    }

    double blockStart() const noexcept               { return startMs; }
    double millisecondsPerSample() const noexcept    { return msPerSample; }

    // The time of a sample of the block begun last.
    double at (int samplePosition) const noexcept   { return startMs + msPerSample * samplePosition; }

    // The stamp of a message at a sample of the block, delayMs later but for the block's first sample,
    // which goes at once (the output delay the keyboard's own sound is ahead by).
    double delayed (int samplePosition, int delayMs) const noexcept
    {
        return samplePosition <= 0 ? startMs : at (samplePosition) + delayMs;
    }

private:
    double startMs = 0.0, msPerSample = 0.0, nextStartMs = 0.0;
    bool following = false;
};
