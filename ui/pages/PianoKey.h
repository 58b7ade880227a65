#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NotePlayer;

// One key of the on-screen piano. A press starts a note on the controller's current channel; the
// key remembers the channel and note it started and ends exactly that one, whatever the channel or
// octave has become since. The pressed look follows the note after a short delay, so a quick click
// still shows.
class PianoKey : public juce::Component,
                 public juce::ChangeBroadcaster,
                 private juce::Timer
{
public:
    PianoKey (NotePlayer& player, int keyNumber, bool black);
    ~PianoKey() override;

    // y in pad coordinates: with a low fixed velocity the position on the key gives the velocity.
    void pressKey (int y);
    void releaseKey();

    // The velocity a press at y gives, or -1 when the press plays nothing.
    int velocityForPress (int y) const;

    void setImages (const juce::Image& up, const juce::Image& down);

    void paint (juce::Graphics& g) override;

    NotePlayer& player;
    const int keyNumber;
    const int black;
    bool pressed = false;
    bool drawnPressed = false;
    int velocity = 0;
    float scale = 1.0f;
    float keyX = 0, keyWidth = 0, keyHeight = 0, hitStart = 0;

    int sentChannel = 0, sentNote = -1;   // what the sounding note went out as

private:
    void timerCallback() override;
    juce::Image upImage, downImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKey)
};
