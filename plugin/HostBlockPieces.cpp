#include "plugin/HostBlockPieces.h"

#include <algorithm>
#include <cmath>

int HostBlockPieces::usableBlockSize (VstIntPtr frames) noexcept
{
    if (frames <= 0)
        return 0;
    return (int) std::min<VstIntPtr> (frames, maxBlockSize);
}

void HostBlockPieces::announced (int frames) noexcept
{
    announcedFrames.store (frames, std::memory_order_relaxed);
    // While resumed the framework keeps what it made for the size it resumed with, and a smaller
    // size from here on makes its channels smaller: the smallest since then holds. Before a resume
    // too, for a host that lets the framework resume itself in its first block.
    auto prepared = preparedFrames.load (std::memory_order_relaxed);
    while (frames < prepared && ! preparedFrames.compare_exchange_weak (prepared, frames, std::memory_order_release))
    {
    }
}

void HostBlockPieces::resumed() noexcept
{
    preparedFrames.store (announcedFrames.load (std::memory_order_relaxed), std::memory_order_release);
    blockSinceResume.store (false, std::memory_order_relaxed);
    switchedOff.store (false, std::memory_order_release);
}

void HostBlockPieces::suspended() noexcept
{
    // Before any block since the resume the framework has not begun, and its next block resumes it
    // itself, as in a host that never switches it on.
    if (blockSinceResume.load (std::memory_order_acquire))
        switchedOff.store (true, std::memory_order_release);
}

bool HostBlockPieces::isSwitchedOff() const noexcept
{
    return switchedOff.load (std::memory_order_acquire);
}

int HostBlockPieces::beginBlock() noexcept
{
    if (! blockSinceResume.load (std::memory_order_relaxed))
        blockSinceResume.store (true, std::memory_order_release);
    return std::max (1, preparedFrames.load (std::memory_order_acquire));
}

void HostBlockPieces::setPieceStart (int frame) noexcept
{
    start.store (frame, std::memory_order_relaxed);
}

const VstTimeInfo* HostBlockPieces::timeOfPiece (const VstTimeInfo* host) noexcept
{
    const int frames = pieceStart();
    if (host == nullptr || frames == 0)
        return host;
    time = *host;
    time.samplePos += frames;
    if (! (time.sampleRate > 0.0) || ! std::isfinite (time.sampleRate))
        return &time;
    const double seconds = frames / time.sampleRate;
    if ((time.flags & kVstNanosValid) != 0)
        time.nanoSeconds += seconds * 1.0e9;
    if ((time.flags & kVstPpqPosValid) != 0 && (time.flags & kVstTempoValid) != 0 && time.tempo > 0.0)
    {
        time.ppqPos += seconds * time.tempo / 60.0;
        // The bar the piece begins in.
        if ((time.flags & kVstBarsValid) != 0 && (time.flags & kVstTimeSigValid) != 0 && time.timeSigNumerator > 0
            && time.timeSigDenominator > 0)
        {
            const double barLength = time.timeSigNumerator * 4.0 / time.timeSigDenominator;
            if (const double bars = std::floor ((time.ppqPos - time.barStartPos) / barLength); bars > 0.0 && std::isfinite (bars))
                time.barStartPos += bars * barLength;
        }
    }
    return &time;
}

void HostBlockPieces::placeInBlock (VstEvents* events) const noexcept
{
    const int frames = pieceStart();
    if (events == nullptr || frames == 0)
        return;
    for (int i = 0; i < events->numEvents; ++i)
        if (auto* e = events->events[i])
            e->deltaFrames += frames;
}
