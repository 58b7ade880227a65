#include <gtest/gtest.h>

#include <set>

#include "KeyboardRig.h"
#include "X11Session.h"
#include "ui/pages/KeyPlayClass.h"
#include "support/TestSupport.h"

using keyboardrig::Bytes;

namespace
{
    // The player with a key state of its own: synthetic key presses do not reach the system's.
    struct Player
    {
        explicit Player (MidiCntrState& c) : player (c)
        {
            player.setKeyDownQuery ([this] (int code) { return down.count (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code)) > 0; });
        }

        bool press (char key)
        {
            down.insert (key);
            const bool consumed = player.keyPressed (juce::KeyPress (key));
            player.keyStateChanged (true);
            return consumed;
        }

        void release (char key)
        {
            down.erase (key);
            player.keyStateChanged (false);
        }

        std::set<int> down;
        KeyPlayClass player;
    };
}

TEST (TestNotePlayer, NoteKeysPlayOnTheCurrentChannelOnceWhileHeld)
{
    keyboardrig::Rig rig;
    Player p (rig.controller);

    EXPECT_TRUE (p.press ('Z'));
    EXPECT_EQ (p.player.getStatusText(), "Play Chn: 1 Key: C3 Vel: 100");
    EXPECT_TRUE (p.press ('Z'));                 // the system's key repeat
    rig.controller.getSession().setMidiChannel (6);
    EXPECT_TRUE (p.press ('S'));
    EXPECT_EQ (p.player.getStatusText(), "Play Chn: 7 Key: C#3 Vel: 100");
    EXPECT_TRUE (p.player.isNoteOn (36));
    p.release ('Z');                             // ends on channel 0, where it started
    p.release ('S');
    EXPECT_FALSE (p.player.isNoteOn (36));
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 36, 100 }, { 0x96, 37, 100 },
                                                         { 0x80, 36, 0 }, { 0x86, 37, 0 } }));
}

TEST (TestNotePlayer, OctaveAndVelocityKeysStopAtTheirLimits)
{
    keyboardrig::Rig rig;
    Player p (rig.controller);

    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i)
    {
        p.press ('O');
        shown.push_back (p.player.getStatusText().toStdString());
    }
    EXPECT_EQ (shown, (std::vector<std::string> { "Octave 0", "Octave -1", "Octave -2", "Octave -2" }));
    EXPECT_EQ (p.player.getBaseNote(), 0);

    for (int i = 0; i < 12; ++i)
        p.press ('P');
    EXPECT_EQ (p.player.getStatusText(), "Octave 8");
    EXPECT_EQ (p.player.getBaseNote(), 120);

    // At 120 the keys of notes above 127 play nothing.
    for (char k : { 'G', 'B', 'H', 'N', 'J', 'M' })
        p.press (k);
    EXPECT_EQ (p.player.getStatusText(), "Play Chn: 1 Key: G10 Vel: 100");
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 126, 100 }, { 0x90, 127, 100 } }));

    std::vector<int> velocities;
    for (int i = 0; i < 6; ++i)
    {
        p.press ('I');
        velocities.push_back (p.player.getNoteVelocity());
    }
    EXPECT_EQ (velocities, (std::vector<int> { 105, 110, 115, 120, 125, 125 }));
    EXPECT_EQ (p.player.getStatusText(), "Note Velocity: 125");
    for (int i = 0; i < 30; ++i)
        p.press ('U');
    EXPECT_EQ (p.player.getNoteVelocity(), 0);
}

TEST (TestNotePlayer, ChordsReleaseKeyByKeyAndNothingHangs)
{
    keyboardrig::Rig rig;
    Player p (rig.controller);

    // Z and X held, Z let go: 36 ends, 38 sounds on.
    p.press ('Z');
    p.press ('X');
    p.release ('Z');
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 36, 100 }, { 0x90, 38, 100 }, { 0x80, 36, 0 } }));
    p.release ('X');
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x80, 38, 0 } }));

    // V held while Z is pressed and let go: 41 keeps sounding until V is let go.
    p.press ('V');
    p.press ('Z');
    p.release ('Z');
    p.release ('V');
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 41, 100 }, { 0x90, 36, 100 }, { 0x80, 36, 0 }, { 0x80, 41, 0 } }));

    // An octave change while a key is held: the release ends the note the key started.
    p.press ('C');
    p.press ('P');
    p.press ('C');                               // key repeat at the new octave starts nothing
    p.release ('C');
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 40, 100 }, { 0x80, 40, 0 } }));

    // Two keys let go at once both end.
    p.press ('Z');
    p.press ('X');
    p.down.clear();
    p.player.keyStateChanged (false);
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 48, 100 }, { 0x90, 50, 100 }, { 0x80, 48, 0 }, { 0x80, 50, 0 } }));

    // Losing the focus ends what is held; so does the player going away.
    p.press ('M');
    p.player.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (p.player.isNoteOn (59));
    {
        Player q (rig.controller);
        q.press ('N');
    }
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 59, 100 }, { 0x80, 59, 0 }, { 0x90, 45, 100 }, { 0x80, 45, 0 } }));
}

// A host that closes the editor's window and keeps the editor: the player's window leaves the screen
// with a note key held, and no release or focus change ever reaches it. The note ends all the same.
TEST (TestNotePlayer, NotesHeldWhenItsWindowLeavesTheScreenEnd)
{
    X11Session x11;
    if (! x11.open() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under Xvfb)");
    keyboardrig::Rig rig;
    Player p (rig.controller);
    const auto parent = x11.createWindow (200, 20);
    ASSERT_NE (parent, 0u);
    p.player.setSize (200, 20);
    p.player.addToDesktop (0, (void*) parent);
    p.player.setVisible (true);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return p.player.isShowing(); }));

    p.press ('Z');
    testsupport::pumpFor (200);
    EXPECT_TRUE (p.player.isNoteOn (36)) << "held while on the screen";
    x11.showWindow (parent, false);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! p.player.isNoteOn (36); }));
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 36, 100 }, { 0x80, 36, 0 } }));

    p.player.removeFromDesktop();
    x11.destroyWindow (parent);
}

TEST (TestNotePlayer, SpaceEndsEveryNoteAndOtherKeysPassOn)
{
    keyboardrig::Rig rig;
    Player p (rig.controller);

    p.press ('Z');
    rig.controller.getSession().setMidiChannel (1);
    EXPECT_TRUE (p.press (' '));
    EXPECT_EQ (p.player.getStatusText(), "All Notes OFF");
    const auto got = rig.takeReceived();
    ASSERT_EQ (got.size(), 1u + 128u + 1u);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (got[(size_t) n + 1], (Bytes { 0x81, (uint8_t) n, 0 }));
    EXPECT_EQ (got.back(), (Bytes { 0x80, 36, 0 })) << "the note held on channel 0 ends there";
    EXPECT_FALSE (p.player.isNoteOn (36));

    // With nothing on, the space bar still sends its 128 note-offs.
    p.press (' ');
    EXPECT_EQ (rig.takeReceived().size(), 128u);

    using K = juce::KeyPress;
    for (int code : { K::leftKey, K::rightKey, K::upKey, K::downKey, K::F5Key, K::F6Key })
        EXPECT_TRUE (p.player.keyPressed (K (code))) << code;
    for (int code : { K::F7Key, K::homeKey, K::pageUpKey, (int) 'Q', (int) '1' })
        EXPECT_FALSE (p.player.keyPressed (K (code))) << code;
    EXPECT_EQ (rig.takeReceived().size(), 0u);
}

TEST (TestNotePlayer, StatusTextGoesAfterItsTime)
{
    keyboardrig::Rig rig;
    Player p (rig.controller);
    p.press ('I');
    EXPECT_EQ (p.player.getStatusText(), "Note Velocity: 105");
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return p.player.getStatusText().isEmpty(); }));
    EXPECT_EQ (KeyPlayClass::noteName (61), "C#5");
}
