#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/frame/EditorPages.h"
#include "ui/pages/OctaveKeyClass.h"
#include "ui/pages/PianoPad.h"
#include "ui/pages/VelIndClass.h"
#include "ui/pages/WheelCnt.h"

class NotePlayer;
class StsResor;

// The on-screen keyboard at the bottom of the editor: velocity bar, pitch and modulation wheels and
// the piano, with the octave map in its top bar. The top bar is a grip that moves the strip up and
// down. Notes go to the keyboard on the controller's current channel, never to the host.
class KeyBrd : public EditorPages::KeyboardStrip
{
public:
    KeyBrd (NotePlayer& player, const StsResor& resor);
    ~KeyBrd() override;

    void placeKeyboard (int unused, int y, int width, int height);
    void setScale (float factor);

    // EditorPages::KeyboardStrip
    void setPlacement (int x, int y, int w, int h) override   { placeKeyboard (x, y, w, h); }
    void layoutAtScale (float factor) override                { setScale (factor); }
    juce::ChangeBroadcaster* getModWheel() override           { return modWheel.get(); }
    juce::ChangeBroadcaster* getPitchWheel() override         { return pitchWheel.get(); }
    juce::ChangeBroadcaster* getOctaveButtons() override      { return octaveMap.get(); }
    int getModWheelValue() const override                     { return modWheel->getValue(); }
    int getPitchWheelValue() const override                   { return pitchWheel->getValue(); }
    int getOctaveValue() const override                       { return octaveMap->getOctave(); }
    void setModWheelQuietly (int value) override              { modWheel->setValue (value, false); }
    void setPitchWheelQuietly (int value) override            { pitchWheel->setValue (value, false); }

    PianoPad& getPad()                  { return *keyPad; }
    WheelCnt& getPitchWheelControl()    { return *pitchWheel; }
    WheelCnt& getModWheelControl()      { return *modWheel; }
    VelIndClass& getVelocityBar()       { return *velocityBar; }
    OctaveKeyClass& getOctaveMap()      { return *octaveMap; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    static constexpr int stripTopLimit = 64;

private:
    NotePlayer& player;
    float scale = 1.0f;
    std::unique_ptr<OctaveKeyClass> octaveMap;
    std::unique_ptr<WheelCnt> modWheel, pitchWheel;
    std::unique_ptr<VelIndClass> velocityBar;
    std::unique_ptr<PianoPad> keyPad;
    juce::Image barImage, wellImage;
    bool imagesLoaded = false;
    float stripX = 16, stripY = 0, stripWidth = 0, stripHeight = 0;
    bool dragging = false;
    int pressY = 0, dragX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
