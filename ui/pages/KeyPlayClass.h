#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/OffScreenWatch.h"

#include <array>
#include <cstdint>
#include <functional>

class NotePlayer;

// The test-note player: while it has the keyboard focus, the computer keys Z S X D C V G B H N J M
// play one octave on the controller's current channel; O/P move the octave, U/I the velocity, the
// space bar ends every note. What it did shows for a moment as a line of text.
//
// Each note key remembers the channel and note it started, and the release ends exactly that note,
// so changing the channel or the octave while a key is held never leaves a note hanging. Losing the
// focus, leaving the screen (a host that closes the editor's window and keeps the editor) or going
// away ends every note it holds.
class KeyPlayClass : public juce::Component,
                     private juce::Timer
{
public:
    explicit KeyPlayClass (NotePlayer& player);
    ~KeyPlayClass() override;

    // Which computer keys are held: the system's key state in the product; tests give their own,
    // because synthetic key events do not change the system's state.
    using KeyDownQuery = std::function<bool (int keyCode)>;
    void setKeyDownQuery (KeyDownQuery query)   { isKeyDown = std::move (query); }

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;

    void setStatusText (const juce::String& text);
    const juce::String& getStatusText() const noexcept   { return statusText; }
    int getNoteVelocity() const noexcept                 { return noteVelocity; }
    int getBaseNote() const noexcept                     { return baseNote; }
    bool isNoteOn (int note) const noexcept              { return note >= 0 && note < 128 && noteOn[(size_t) note] != 0; }

    // Ends every note this player holds, on the channel each went out on.
    void releaseAllNotes();

    static juce::String noteName (int note);

    void paint (juce::Graphics& g) override;

    juce::Colour backgroundColour { 0x000a0a0a };
    juce::Colour textColour { 0xffffffff };

    static constexpr int statusMs = 750;
    static constexpr const char* noteKeys = "ZSXDCVGBHNJM";

private:
    void timerCallback() override;
    void playKey (int offset);
    void endKey (int offset);

    NotePlayer& player;
    int noteVelocity = 100;
    int baseNote = 36;
    juce::String statusText;
    std::array<uint8_t, 128> noteOn {};

    struct Held { int channel = 0; int note = -1; };
    std::array<Held, 12> held {};

    KeyDownQuery isKeyDown;
    OffScreenWatch offScreen { *this, [this] { releaseAllNotes(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyPlayClass)
};
