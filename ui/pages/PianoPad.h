#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "ui/pages/KeyOverlay.h"
#include "ui/pages/PianoKey.h"

class NotePlayer;
class StsResor;

// The piano of the keyboard strip: 127 keys laid out as octaves of seven 25-pixel white keys with
// the black keys between, as many shown as fit the strip, under one mouse layer.
class PianoPad : public juce::Component
{
public:
    // The key pictures come from the skin's image holder.
    PianoPad (NotePlayer& player, const StsResor& resor);
    ~PianoPad() override;

    void setKeyArea (int y, int width, int height);
    void setScale (float factor);

    PianoKey& getKey (int k)                   { return *keys[(size_t) k]; }
    KeyOverlay& getOverlay()                   { return *overlay; }
    static constexpr int numKeys = 127;

    void paint (juce::Graphics& g) override;

private:
    NotePlayer& player;
    std::vector<std::unique_ptr<PianoKey>> keys;
    std::unique_ptr<KeyOverlay> overlay;
    std::array<int, 144> blackKey {}, keyOffset {};
    float scale = 1.0f;
    float areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoPad)
};
