#pragma once

// The host's transport as the clock generator reads it: filled from the play head at the end of each
// block; a missing field keeps its default.
struct HostTransport
{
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
