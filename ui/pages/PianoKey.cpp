/*
 * Turns presses and releases of one piano key into note-on and note-off calls on the player, and
 * draws the key up or down. A note only ends through releaseKey after a successful pressKey. Each
 * of the two starts a short timer, and its callback repaints only if the last drawn state no
 * longer matches pressed.
 */
#include "ui/pages/PianoKey.h"

#include "link/roles/NotePlayer.h"

PianoKey::PianoKey (NotePlayer& c, int number, bool isBlack)
    : player (c), keyNumber (number), black (isBlack ? 1 : 0)
{
    setOpaque (true);
}

PianoKey::~PianoKey()
{
    // Stops the timer so no callback runs on a destroyed key.
    stopTimer();
}

void PianoKey::setImages (const juce::Image& up, const juce::Image& down)
{
    upImage = up;
    downImage = down;
}

int PianoKey::velocityForPress (int y) const
{
    const int fixed = player.getFixedVelocity();
    if (fixed >= 6)
        return juce::jmin (fixed, 127);

    // Below 6 the velocity follows the click: higher on the key plays softer.
    if (y > 152)
        return -1;
    int v;
    if (black != 0)
        v = y > 100 ? 127 : y;
    else
        v = juce::jmax (y - 52, 0);
    // Scaled by 1.27 so a 100-pixel span reaches 127: a white key at y 152 gives 100 × 1.27 = 127,
    // and at y 52 or less it gives 0, which is raised to 5.
    return juce::jlimit (5, 127, (int) ((float) v * 1.27f));
}

void PianoKey::pressKey (int y)
{
    if (pressed)
        return;
    const int v = velocityForPress (y);
    if (v < 0)
        return;
    // The key number is shifted by the player's octave, and a result outside 0..127 plays nothing.
    const int note = keyNumber + 12 * player.getKeyboardOctave();
    if (note > 127 || note < 0)
        return;

    velocity = v;
    sentChannel = player.getMidiChannel();
    sentNote = note;
    player.sendNoteOn (sentChannel, sentNote, velocity);
    pressed = true;
    startTimer (20);
}

void PianoKey::releaseKey()
{
    if (! pressed)
        return;
    velocity = 0;
    player.sendNoteOff (sentChannel, sentNote);
    sentNote = -1;
    pressed = false;
    startTimer (30);
}

void PianoKey::paint (juce::Graphics& g)
{
    const auto& img = pressed ? downImage : upImage;
    if (img.isValid())
    {
        g.setColour (juce::Colours::black);
        const int w = black != 0 ? 16 : 25, h = black != 0 ? 100 : 152;
        g.drawImage (img, 0, 0, (int) ((float) w * scale), (int) ((float) h * scale), 0, 0, w, h);
    }
    else
    {
        // Without artwork the key still shows its colour and state.
        g.fillAll (black != 0 ? juce::Colour (pressed ? 0xff404040 : 0xff101010)
                              : juce::Colour (pressed ? 0xffb8b8b8 : 0xfff4f4f4));
        g.setColour (juce::Colour (0xff202020));
        g.drawRect (getLocalBounds());
    }
    drawnPressed = pressed;
}

void PianoKey::timerCallback()
{
    stopTimer();
    if (drawnPressed != pressed)
        repaint();
}
