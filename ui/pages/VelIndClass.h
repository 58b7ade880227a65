#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NotePlayer;

// The strip's velocity bar: drags on the bar set the controller's fixed velocity; below 5 it reads
// "KBD" and the keys take the velocity from where they are clicked.
class VelIndClass : public juce::Component
{
public:
    explicit VelIndClass (NotePlayer& player);

    void setVelocity (int value);
    int getShownVelocity() const noexcept   { return shownVelocity; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    static constexpr int baseX = 15, baseY = 32, baseHeight = 120, baseWidth = 70;
    float scale = 1.0f;

private:
    NotePlayer& player;
    bool dragging = false;
    int shownVelocity = -1;
    juce::Image boxImage;
    bool imageLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelIndClass)
};
