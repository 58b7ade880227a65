#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
    // A host transport that plays at 120 bpm from ppq; the caller advances it with each block.
    struct PlayingHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setPpqPosition (ppq);
            info.setTimeSignature (TimeSignature {});
            return info;
        }
        double ppq = 0.0;
    };
}
