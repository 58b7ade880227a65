/*
 * Turns computer key presses into notes sent through the NotePlayer. keyPressed starts notes and
 * handles the octave, velocity and all-off keys. keyStateChanged ends each held note once its key
 * reads as up through the isKeyDown query. held keeps the channel and note each key started, and
 * noteOn marks which note numbers sound. Every action restarts a timer that clears the status line
 * after statusMs. Losing focus, leaving the screen or being destroyed ends all held notes.
 */
#include "ui/pages/KeyPlayClass.h"

#include <algorithm>
#include "ui/frame/TextFit.h"

#include "link/roles/NotePlayer.h"
#include "model/MidiChannel.h"

KeyPlayClass::KeyPlayClass (NotePlayer& c) : player (c)
{
    // Key events only arrive while the component has focus, so it must be able to take it.
    setWantsKeyboardFocus (true);
    setSize (10, 10);
    // The default query reads the system's key state; setKeyDownQuery can replace it.
    isKeyDown = [] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); };
}

KeyPlayClass::~KeyPlayClass()
{
    // The timer is stopped first so no callback repaints an object that is being destroyed.
    stopTimer();
    releaseAllNotes();
}

juce::String KeyPlayClass::noteName (int n)
{
    static const char* const names[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (n < 0)
        return {};
    // Octave numbers start at 0 for note 0: 36 gives "C3" and 61 gives "C#5"; a negative note
    // gives an empty string.
    return juce::String (names[n % 12]) + juce::String (n / 12);
}

void KeyPlayClass::setStatusText (const juce::String& text)
{
    statusText = text;
    repaint();
    // Restarting the timer gives each new message the full 750 ms before it clears.
    startTimer (statusMs);
}

void KeyPlayClass::timerCallback()
{
    stopTimer();
    statusText.clear();
    repaint();
}

bool KeyPlayClass::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    using K = juce::KeyPress;
    // Arrow and F5/F6 keys are consumed without action, so they go no further.
    if (code == K::leftKey || code == K::rightKey || code == K::upKey || code == K::downKey
        || code == K::F5Key || code == K::F6Key)
        return true;
    if (code >= 256 || code < 0)
        return false;

    // Letter keys come as upper-case codes; lower-case ones are taken the same way.
    const int upper = (code >= 'a' && code <= 'z') ? code - 32 : code;
    // Adding 32 turns letters into lower case, so 'z' and 'Z' both give c = 'z'. The space bar's
    // 32 becomes 64, which is tested next.
    const int c = upper + 32;

    if (c == 64)   // the space bar
    {
        const int channel = player.getMidiChannel();
        for (int note = 0; note < 128; ++note)
        {
            // Note-offs for all 128 notes go to the current channel whether or not they were
            // marked as sounding.
            noteOn[(size_t) note] = 0;
            player.sendNoteOff (channel, note);
        }
        // A note started on another channel than the current one ends there too.
        for (auto& h : held)
        {
            if (h.note >= 0 && h.channel != channel)
                player.sendNoteOff (h.channel, h.note);
            h = {};
        }
        setStatusText ("All Notes OFF");
        return true;
    }

    for (int k = 0; k < 12; ++k)
    {
        if (c == noteKeys[k] + 32)
        {
            playKey (k);
            return true;
        }
    }

    switch (c)
    {
        case 'o':
            // baseNote moves in steps of 12 between 0 and 120. It starts at 36, shown as "Octave
            // 1" because 36/12 - 2 = 1.
            if (baseNote > 0)
                baseNote -= 12;
            setStatusText ("Octave " + juce::String (baseNote / 12 - 2));
            return true;
        case 'p':
            if (baseNote < 115)
                baseNote += 12;
            setStatusText ("Octave " + juce::String (baseNote / 12 - 2));
            return true;
        case 'u':
            // Velocity moves in steps of 5: from 100, down stops at 0 and up stops at 125.
            if (noteVelocity > 4)
                noteVelocity -= 5;
            setStatusText ("Note Velocity: " + juce::String (noteVelocity));
            return true;
        case 'i':
            if (noteVelocity < 122)
                noteVelocity += 5;
            setStatusText ("Note Velocity: " + juce::String (noteVelocity));
            return true;
        default:
            return false;
    }
}

void KeyPlayClass::playKey (int k)
{
    const int note = baseNote + k;
    // Notes past 127 are dropped: at base 120, keys 8..11 play nothing.
    if (note > 127)
        return;
    // The system's key repeat, or a key still held across an octave change, starts nothing new.
    if (noteOn[(size_t) note] != 0 || held[(size_t) k].note >= 0)
        return;

    const int channel = player.getMidiChannel();
    noteOn[(size_t) note] = 1;
    // The channel is recorded before sending, so the release goes to this channel even if the
    // current channel changes.
    held[(size_t) k] = { channel, note };
    player.sendNoteOn (channel, note, noteVelocity);
    // Once a note sounds, leaving the screen will end it, because no key release would arrive.
    offScreen.watch();
    setStatusText ("Play Chn: " + juce::String (MidiChannel::toMidiChannel (channel)) + " Key: " + noteName (note) + " Vel: " + juce::String (noteVelocity));
}

void KeyPlayClass::endKey (int k)
{
    auto& h = held[(size_t) k];
    if (h.note < 0)
        return;
    noteOn[(size_t) h.note] = 0;
    player.sendNoteOff (h.channel, h.note);
    // Resetting the slot to note -1 marks the key free for its next press.
    h = {};
}

bool KeyPlayClass::keyStateChanged (bool)
{
    // Every note key that is up while its note sounds ends that note; two keys let go at once both end.
    bool consumed = false;
    for (int k = 0; k < 12; ++k)
    {
        if (held[(size_t) k].note < 0)
            continue;
        // A key counts as still held if either its upper-case or its lower-case code reads as
        // down.
        if (isKeyDown (noteKeys[k]) || isKeyDown (noteKeys[k] + 32))
            continue;
        endKey (k);
        consumed = true;
    }
    // With nothing held, the off-screen watch is dropped.
    if (std::none_of (held.begin(), held.end(), [] (const Held& h) { return h.note >= 0; }))
        offScreen.forget();
    // Returns true only when at least one note was ended.
    return consumed;
}

void KeyPlayClass::focusLost (FocusChangeType)
{
    // Without the focus no release reaches the player: end what it holds now.
    releaseAllNotes();
}

void KeyPlayClass::releaseAllNotes()
{
    offScreen.forget();
    for (int k = 0; k < 12; ++k)
        endKey (k);
}

void KeyPlayClass::paint (juce::Graphics& g)
{
    // The default background has zero alpha, so nothing is filled unless a colour is set.
    if (! backgroundColour.isTransparent())
        g.fillAll (backgroundColour);
    g.setColour (textColour);
    g.setFont (juce::Font ("Arial", "Regular", 12.0f));
    TextFit::drawLine (g, *this, statusText, juce::Rectangle<int> { 0, 0, 400, 20 }, juce::Justification::centredLeft);
}
