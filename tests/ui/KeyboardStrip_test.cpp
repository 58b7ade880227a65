#include <gtest/gtest.h>

#include "MouseAt.h"

#include "KeyboardRig.h"
#include "ui/frame/StsResor.h"
#include "ui/pages/KeyBrd.h"

using keyboardrig::Bytes;

namespace
{
    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    // A strip laid out as the editor lays it out at 1028 x 730.
    struct Strip
    {
        explicit Strip (MidiCntrState& c) : strip (c, resor)
        {
            strip.setScale (1.0f);
            strip.placeKeyboard (0, 558, 996, 172);
        }
        KeyOverlay& overlay()   { return strip.getPad().getOverlay(); }
        StsResor resor;
        KeyBrd strip;
    };
}

TEST (KeyboardStrip, LayoutShowsTheKeysThatFitAndHitTestsByZone)
{
    keyboardrig::Rig rig;
    rig.controller.setKeyboardOctave (5);
    Strip s (rig.controller);
    auto& pad = s.strip.getPad();
    EXPECT_EQ (s.strip.getOctaveMap().getLowNote(), 60) << "a new strip starts at the controller's octave";

    EXPECT_EQ (pad.getBounds(), juce::Rectangle<int> (180, 20, 786, 152));
    for (int k = 0; k < PianoPad::numKeys; ++k)
        EXPECT_EQ (pad.getKey (k).isVisible(), k <= 52) << k;

    // One octave at factor 1: white keys 25 apart, black keys at their offsets, 175 per octave.
    const int whiteX[] { 0, 25, 50, 75, 100, 125, 150 }, whiteKeys[] { 0, 2, 4, 5, 7, 9, 11 };
    const int blackX[] { 15, 44, 90, 116, 144 }, blackKeys[] { 1, 3, 6, 8, 10 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (pad.getKey (12 + whiteKeys[i]).getBounds(), juce::Rectangle<int> (175 + whiteX[i], 0, 25, 152));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (pad.getKey (12 + blackKeys[i]).getBounds(), juce::Rectangle<int> (175 + blackX[i], 0, 16, 100));

    struct Hit { int x, y, key; };
    for (auto h : { Hit { 16, 40, 1 },     // the first black key's zone 15..33
                    Hit { 32, 40, 1 }, Hit { 33, 40, 2 },
                    Hit { 14, 40, 0 },
                    Hit { 31, 130, 2 },    // below the black keys only white keys count
                    Hit { 16, 130, 0 },
                    Hit { 0, 99, 0 }, Hit { 0, 100, 0 },
                    Hit { -3, 130, -1 },   // left of the first white key: none
                    Hit { 189, 40, 12 }, Hit { 190, 40, 13 }, Hit { 780, 130, 53 } })
        EXPECT_EQ (s.overlay().keyAt (h.x, h.y), h.key) << h.x << "," << h.y;
}

TEST (KeyboardStrip, VelocityComesFromTheFixedValueOrBelowSixFromTheClick)
{
    keyboardrig::Rig rig;
    PianoKey white (rig.controller, 0, false), black (rig.controller, 1, true);

    struct Case { int fixed; bool isBlack; int y; int velocity; };
    for (auto c : { Case { 2, false, 152, 127 }, Case { 2, false, 102, 63 }, Case { 2, false, 40, 5 },
                    Case { 2, false, 153, -1 },  // below the white keys: nothing plays
                    Case { 2, true, 50, 63 }, Case { 2, true, 101, 127 }, Case { 2, true, 0, 5 },
                    Case { 5, false, 152, 127 }, Case { 6, false, 40, 6 },
                    Case { 100, false, 10, 100 }, Case { 100, true, 150, 100 }, Case { 127, false, 152, 127 } })
    {
        rig.controller.setFixedVelocity (c.fixed);
        EXPECT_EQ ((c.isBlack ? black : white).velocityForPress (c.y), c.velocity) << c.fixed << " " << c.y;
    }
}

TEST (KeyboardStrip, KeysPlayOnTheCurrentChannelAndEndExactlyTheNoteTheyStarted)
{
    keyboardrig::Rig rig;
    auto& c = rig.controller;
    auto s = std::make_unique<Strip> (c);
    auto& overlay = s->overlay();

    c.getSession().setMidiChannel (4);
    c.setKeyboardOctave (3);
    overlay.mouseDown (mouseAt (overlay, 5, 130));          // key 0: note 36
    EXPECT_TRUE (s->strip.getPad().getKey (0).pressed);

    // Channel and octave change while the key is held: the release still ends channel 4, note 36.
    c.getSession().setMidiChannel (8);
    c.setKeyboardOctave (6);
    overlay.mouseUp (mouseAt (overlay, 5, 130));
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x94, 36, 100 }, { 0x84, 36, 0 } }));

    // At octave 6 key 56 would be note 128: nothing starts and the key stays free.
    auto& key56 = s->strip.getPad().getKey (56);
    key56.pressKey (130);
    EXPECT_FALSE (key56.pressed);
    s->strip.getPad().getKey (55).pressKey (130);
    s->strip.getPad().getKey (55).pressKey (130);               // a sounding key starts nothing more
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x98, 127, 100 } }));

    // Gliding: the first drag onto a new key starts it, the next drag event onto another key ends
    // it, and the one after starts the key under the pointer; the release ends all.
    c.setKeyboardOctave (3);
    c.getSession().setMidiChannel (0);
    s->strip.getPad().getKey (55).releaseKey();
    overlay.mouseDown (mouseAt (overlay, 5, 130));          // key 0
    overlay.mouseDrag (mouseAt (overlay, 30, 130));         // key 2 starts
    overlay.mouseDrag (mouseAt (overlay, 55, 130));         // key 4: key 2 ends
    overlay.mouseDrag (mouseAt (overlay, 56, 130));         // key 4 starts
    overlay.mouseUp (mouseAt (overlay, 56, 130));
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x88, 127, 0 }, { 0x90, 36, 100 }, { 0x90, 38, 100 },
                                                         { 0x80, 38, 0 }, { 0x90, 40, 100 },
                                                         { 0x80, 36, 0 }, { 0x80, 40, 0 } }));

    // A strip that goes away while a key is held ends that note.
    overlay.mouseDown (mouseAt (overlay, 5, 130));
    s.reset();
    EXPECT_EQ (rig.takeReceived(), (std::vector<Bytes> { { 0x90, 36, 100 }, { 0x80, 36, 0 } }));
}

TEST (KeyboardStrip, OctaveMapPicksWholeOctavesAndNeverReadsOutsideItsTable)
{
    OctaveKeyClass map;
    struct Case { int note, low; };
    for (auto c : { Case { 50, 48 }, Case { 80, 72 }, Case { -1, 0 }, Case { -500, 0 }, Case { 11, 0 },
                    Case { 12, 12 }, Case { 71, 60 }, Case { 127, 72 } })
    {
        map.setLowNote (c.note);
        EXPECT_EQ (map.getLowNote(), c.low) << c.note;
    }

    // Left of the map (small scale, pointer at its left edge) gives no note: the lowest octave.
    EXPECT_LT (OctaveKeyClass::xToNote (-25.0f * 0.35f), 0);
    map.scale = 0.35f;
    map.setBounds (0, 0, 94, 6);
    map.setLowNote (60);
    ChangeCounter changes;
    map.addChangeListener (&changes);
    map.mouseDown (mouseAt (map, 0, 3));
    map.dispatchPendingMessages();
    EXPECT_EQ (map.getLowNote(), 0);
    EXPECT_EQ (map.getOctave(), 0);
    EXPECT_EQ (changes.count, 1);

    // The map's white-key reading: 3.573 pixels a key, five octaves of notes per seven keys.
    EXPECT_EQ (OctaveKeyClass::xToNote (0.0f), 0);
    EXPECT_EQ (OctaveKeyClass::xToNote (3.6f * 7), 12);
    EXPECT_EQ (OctaveKeyClass::noteToX (61), 5 * 25 + 4);
}

TEST (KeyboardStrip, WheelsStepClampAndSpringBack)
{
    WheelCnt pitch (64, true), mod (0, false);
    pitch.setBaseBounds (86, 45, 31, 112);
    ChangeCounter pitchChanges, modChanges;
    pitch.addChangeListener (&pitchChanges);
    mod.addChangeListener (&modChanges);
    auto deliver = [&] { pitch.dispatchPendingMessages(); mod.dispatchPendingMessages(); };

    EXPECT_EQ (pitch.getFrameIndex(), 17);
    pitch.mouseDown (mouseAt (pitch, 10, 50));
    pitch.mouseDrag (mouseAt (pitch, 10, 40));
    deliver();
    EXPECT_EQ (pitch.getValue(), 74);
    EXPECT_EQ (pitchChanges.count, 1);
    pitch.mouseDrag (mouseAt (pitch, 10, -200));
    deliver();
    EXPECT_EQ (pitch.getValue(), 127);
    EXPECT_EQ (pitch.getFrameIndex(), 34);
    pitch.mouseUp (mouseAt (pitch, 10, -200));
    deliver();
    EXPECT_EQ (pitch.getValue(), 64);
    EXPECT_EQ (pitchChanges.count, 3);

    // The modulation wheel stays where it is let go; the mouse wheel steps by one within 0..127.
    const juce::MouseWheelDetails up { 0.0f, 0.1f, false, false, false }, down { 0.0f, -0.1f, false, false, false };
    mod.mouseWheelMove (mouseAt (mod, 5, 5), down);
    deliver();
    EXPECT_EQ (modChanges.count, 0) << "at 0 a step down changes nothing";
    mod.setValue (127, false);
    mod.mouseWheelMove (mouseAt (mod, 5, 5), up);
    mod.mouseUp (mouseAt (mod, 5, 5));
    deliver();
    EXPECT_EQ (mod.getValue(), 127);
    EXPECT_EQ (modChanges.count, 0);
    mod.mouseWheelMove (mouseAt (mod, 5, 5), down);
    deliver();
    EXPECT_EQ (mod.getValue(), 126);
    EXPECT_EQ (modChanges.count, 1);
}

TEST (KeyboardStrip, GripDragStopsBelowTheTabBarAndDropsNearTheEditorsBottom)
{
    keyboardrig::Rig rig;
    for (int height : { 730, 1000, 150 })
    {
        juce::Component editor;
        editor.setSize (1028, height);
        Strip s (rig.controller);
        editor.addAndMakeVisible (s.strip);
        auto& strip = s.strip;

        strip.mouseDown (mouseAt (strip, 300, 10));
        strip.mouseDrag (mouseAt (strip, 300, -2000));
        EXPECT_EQ (strip.getY(), 64) << height;

        // Within 50 pixels of the bottom the strip drops out of sight; above that it stays.
        strip.mouseDown (mouseAt (strip, 300, 10));
        const int stay = juce::jmax (64, height - 50);
        strip.mouseDrag (mouseAt (strip, 300, (10 + stay - strip.getY())));
        EXPECT_EQ (strip.getY(), stay) << height;
        strip.mouseDown (mouseAt (strip, 300, 10));
        strip.mouseDrag (mouseAt (strip, 300, 11));
        EXPECT_EQ (strip.getY(), height > 114 ? height : 64) << height;

        // A press below the grip moves nothing.
        strip.setTopLeftPosition (16, 300);
        strip.mouseDown (mouseAt (strip, 300, 30));
        strip.mouseDrag (mouseAt (strip, 300, -100));
        EXPECT_EQ (strip.getY(), 300);
    }
}
