#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The octave map in the strip's top bar: a small picture of the whole note range with the part the
// piano plays left bright. A click or drag picks the piano's lowest note, a whole octave.
class OctaveKeyClass : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    OctaveKeyClass();

    void setLowNote (int note);
    int getLowNote() const noexcept   { return lowNote; }
    int getOctave() const noexcept    { return octave; }

    static int noteToX (int note);
    // The note under a map x; negative for a point left of the map.
    static int xToNote (float x);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override {}

    float scale = 1.0f;

private:
    void pick (const juce::MouseEvent& e);

    int octave = 3;
    int lowNote = 36;
    juce::Image mapImage;
    bool imageLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveKeyClass)
};
