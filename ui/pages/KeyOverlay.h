#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/OffScreenWatch.h"

#include <vector>

class PianoKey;

// The transparent mouse layer over the piano: it finds the key under the pointer and plays it, so a
// glide across the keys moves from note to note. A key held while the editor leaves the screen (its
// window closed by the host, the pointer's button still down) ends there: the release would never come.
class KeyOverlay : public juce::Component
{
public:
    KeyOverlay();

    // The key under a point in pad coordinates, -1 for none.
    int keyAt (int x, int y) const;

    // Ends every note the piano holds.
    void releaseAll();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::vector<PianoKey*> keys;   // in key order, owned by the pad
    int keyCount = 0;
    int currentKey = -1;

private:
    OffScreenWatch offScreen { *this, [this] { releaseAll(); currentKey = -1; } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyOverlay)
};
