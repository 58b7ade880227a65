#pragma once

#include "ui/frame/FeelAndLook.h"
#include "ui/frame/StsResor.h"

#include <future>

// The skin every editor of a processor draws from: the widget images and the page skin, kept by
// the processor so that they are decoded once per processor.
struct EditorSkin
{
    StsResor resor;
    FeelAndLook feelAndLook;
    // The mixer page's background as the first editor composed it: the same picture for every editor,
    // so a new editor does not compose it again.
    juce::Image mixerPage;
    // Set once mixerPage's pixels are all written (it is composed on worker threads).
    std::shared_future<void> mixerPageReady;
    // The brushed background the mixer page is composed on, and its tint.
    static constexpr int mixerBackgroundWidth = 984, mixerBackgroundHeight = 678;
    static constexpr juce::uint32 mixerBackgroundTint = 0x44000000;
};
