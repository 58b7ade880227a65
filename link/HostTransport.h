#pragma once

// The host's transport as the clock generator reads it: filled from the play head at the end of each
// block; a missing field keeps its default.
struct HostTransport
{
    // What is taken from a host as a sample rate, a tempo and a position in quarter notes; anything
    // else (not finite, or beyond what any session uses) is garbage, and no integer is made of it.
    static constexpr double minSampleRate = 1.0, maxSampleRate = 1.0e6;
    static constexpr double minTempo = 0.1, maxTempo = 10000.0;
    static constexpr double maxPosition = 1.0e9;

    static bool isUsableSampleRate (double r) noexcept    { return r >= minSampleRate && r <= maxSampleRate; }
    static bool isUsableTempo (double bpm) noexcept       { return bpm >= minTempo && bpm <= maxTempo; }
    static bool isUsablePosition (double p) noexcept      { return p >= -maxPosition && p <= maxPosition; }

    double bpm = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double ppqPosition = 0.0;
    double ppqPositionOfLastBarStart = 0.0;
    double ppqLoopStart = 0.0;
    double ppqLoopEnd = 0.0;
    long long timeInSamples = 0;
    double timeInSeconds = 0.0;
    bool isPlaying = false;
    bool isRecording = false;
    bool isLooping = false;
};
