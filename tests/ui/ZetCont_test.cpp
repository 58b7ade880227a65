/*
 * Drives ZetCont with synthetic mouse gestures through HostedKeyboard and checks three results:
 * the value shown, the multi edits sent to the keyboard and the PageEvent values queued for the
 * owner. make builds a box for parameter 17 with the given range and value type 777, at 168,10
 * sized 36 by 18, addressed 5,3,0,0,15 unless told not to; run replays a list of steps against it.
 * The table test covers drag scaling, clamping, wrapping in a two-value range, the locked flag and
 * unaddressed boxes; the other tests check the controller messages of a drag, a program box click
 * and a box whose owner reads no queue.
 */
#include "HostedKeyboard.h"
#include "MouseAt.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/ZetCont.h"
#include "support/TestSupport.h"

namespace
{
    struct Step { char gesture; int x, y; };   // 'd' down, 'm' drag, 'u' up, 'w' wheel (y = direction)

    struct ValueControl : HostedKeyboard
    {
        std::unique_ptr<ZetCont> make (int minimum, int maximum, int style, int start, bool addressed = true)
        {
            auto z = std::make_unique<ZetCont> (&controller().getObjectChoice());
            z->setParameter (17, "Key Zone Low", minimum, maximum, 777);
            z->setup (168, 10, 36, 18, style);
            if (addressed)
            {
                // The five address bytes each edit in the table is expected to carry, on channel
                // 0.
                z->address1 = 5; z->address2 = 3; z->address3 = 0; z->address4 = 0; z->address5 = 15;
            }
            z->setValue (start);
            return z;
        }

        static void run (ZetCont& z, const std::vector<Step>& steps)
        {
            for (auto s : steps)
            {
                if (s.gesture == 'd') z.mouseDown (mouseAt (z, s.x, s.y));
                if (s.gesture == 'm') z.mouseDrag (mouseAt (z, s.x, s.y));
                if (s.gesture == 'u') z.mouseUp (mouseAt (z, s.x, s.y));
                if (s.gesture == 'w')
                {
                    juce::MouseWheelDetails w {};
                    // Wheel steps use deltaY of y times 0.1, so a step with y of 1 turns up by 0.1
                    // and -1 turns down; the wheel's position is fixed at height 5.
                    w.deltaY = (float) s.y * 0.1f;
                    z.mouseWheelMove (mouseAt (z, s.x, 5), w);
                }
            }
        }
    };
}

TEST_F (ValueControl, GesturesShowSendAndReport)
{
    struct Case
    {
        const char* what;
        int minimum, maximum, start;
        bool locked, addressed;
        std::vector<Step> steps;
        int shown;
        std::vector<int> sent, reported;
    };
    // With range 0..127 each pixel right or up is one step: a press at 10,10 and a drag to 15,7 is
    // 5 right and 3 up, so 60 + 8 = 68. In range 0..10 a step needs 15 pixels, so a 14-pixel drag
    // keeps 5 and both 15 and 29 give 6. In range 1..2 each press steps once without any drag and
    // wraps from 2 back to 1.
    const Case cases[] = {
        { "key box dragged 5 right and 3 up", 0, 127, 60, false, true,
          { { 'd', 10, 10 }, { 'm', 15, 7 }, { 'u', 15, 7 } }, 68, { 68 }, { 68 } },
        { "every drag step is sent", 0, 127, 60, false, true,
          { { 'd', 10, 10 }, { 'm', 11, 10 }, { 'm', 12, 10 }, { 'm', 12, 9 }, { 'u', 12, 9 } }, 63, { 61, 62, 63 }, { 61, 62, 63 } },
        { "a drag past the maximum stops there once", 0, 127, 120, false, true,
          { { 'd', 0, 10 }, { 'm', 20, 10 }, { 'm', 40, 10 }, { 'u', 40, 10 } }, 127, { 127 }, { 127 } },
        { "range 0..10 needs 15 pixels a step", 0, 10, 5, false, true,
          { { 'd', 0, 5 }, { 'm', 14, 5 }, { 'm', 15, 5 }, { 'm', 29, 5 }, { 'u', 29, 5 } }, 6, { 6 }, { 6 } },
        { "range 1..2 steps on each press and wraps", 1, 2, 1, false, true,
          { { 'd', 5, 5 }, { 'u', 5, 5 }, { 'd', 5, 5 }, { 'u', 5, 5 } }, 1, { 2, 1 }, { 2, 1 } },
        { "locked: presses, drags and releases do nothing", 0, 127, 60, true, true,
          { { 'd', 10, 10 }, { 'm', 30, 0 }, { 'u', 30, 0 } }, 60, {}, {} },
        { "locked: the wheel still steps", 0, 127, 60, true, true,
          { { 'w', 5, 1 }, { 'w', 5, 1 }, { 'w', 5, -1 } }, 61, { 61, 62, 61 }, { 61, 62, 61 } },
        { "the wheel stops at the ends", 0, 127, 0, false, true,
          { { 'w', 5, -1 } }, 0, {}, {} },
        { "without an address the wheel edits and reports only", 0, 127, 60, false, false,
          { { 'w', 5, 1 } }, 61, {}, { 61 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto z = make (c.minimum, c.maximum, ZetContStyle::valueBox, c.start, c.addressed);
        z->locked = c.locked;
        // Cleared after make, so whatever setting the start value sent is not counted with what
        // the steps send.
        clearReceived();
        run (*z, c.steps);
        EXPECT_EQ (z->getValue(), c.shown);

        std::vector<int> sent;
        for (auto& s : multiEdits())
        {
            // Each edit must go out on channel 0 with the five address bytes make set.
            EXPECT_EQ ((std::vector<int> { s.channel, s.a1, s.a2, s.a3, s.a4, s.a5 }), (std::vector<int> { 0, 5, 3, 0, 0, 15 }));
            sent.push_back (s.value);
        }
        EXPECT_EQ (sent, c.sent);

        std::vector<int> reported;
        for (auto e : z->takeEvents())
        {
            EXPECT_EQ (PageEvent::kindOf (e), PageEvent::KIND_VALUE_PARAMETER);
            EXPECT_EQ (PageEvent::argumentOf (e), 17);
            reported.push_back (PageEvent::valueOf (e));
        }
        EXPECT_EQ (reported, c.reported);
    }
}

TEST_F (ValueControl, KeyBoxDragSendsTheValueAsTwoSevenBitHalves)
{
    auto z = make (0, 127, ZetContStyle::valueBox, 60);
    clearReceived();
    run (*z, { { 'd', 10, 10 }, { 'm', 15, 7 } });
    flush();
    std::vector<std::pair<int, int>> controllers;
    for (auto& m : keyboard->received().ofKind (ReceivedMidi::Kind::controller))
        if (m.channel == 0)
            controllers.push_back ({ m.data1, m.data2 });
    // The address bytes go out on controllers 110 to 114 in order, then the value on 118 and 119;
    // the pair fits the value plus 8192 split into seven-bit halves: 68 + 8192 = 8260 = 64 × 128 +
    // 68.
    EXPECT_EQ (controllers, (std::vector<std::pair<int, int>> { { 110, 5 }, { 111, 3 }, { 112, 0 }, { 113, 0 },
                                                                { 114, 15 }, { 118, 64 }, { 119, 68 } }));
    // The text shown comes from the object model for value type 777, the type given to
    // setParameter.
    EXPECT_EQ (z->getValueText(), controller().getObjectModel().getValueText (777, 68));
}

TEST_F (ValueControl, ProgramBoxClickReportsKind18AndSendsNothing)
{
    auto z = std::make_unique<ZetCont> (&controller().getObjectChoice());
    z->setParameter (93, "Program Assign", 0, 8191, 2100);
    z->setup (25, 9, 140, 22, ZetContStyle::programBox);
    z->applyLook (1);
    z->address1 = 5;
    z->midiChannel = 0;
    clearReceived();
    // A program box answers the press with one KIND_VALUE_VALUE event carrying its parameter, 93;
    // the drag leaves its value at 0 and no edit goes out.
    run (*z, { { 'd', 20, 12 }, { 'm', 80, 0 }, { 'u', 80, 0 } });
    const auto events = z->takeEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (PageEvent::kindOf (events[0]), PageEvent::KIND_VALUE_VALUE);
    EXPECT_EQ (PageEvent::argumentOf (events[0]), 93);
    EXPECT_EQ (z->getValue(), 0);
    EXPECT_TRUE (multiEdits().empty());
    EXPECT_EQ (z->getValueColour(), juce::Colour (0xffffffff));
}

TEST_F (ValueControl, OwnersThatReadNoEventsKeepNoQueueButHearTheChange)
{
    struct Ear : juce::ChangeListener
    {
        int heard = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
    } ear;
    auto z = make (0, 127, ZetContStyle::valueBox, 60);
    // With queuesEvents off the wheel step leaves pendingEvents empty, yet the owner still gets
    // one change message, which arrives on the message loop, hence the pump below.
    z->queuesEvents = false;
    z->addChangeListener (&ear);
    run (*z, { { 'w', 5, 1 } });
    EXPECT_TRUE (z->pendingEvents.empty());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ear.heard == 1; }));
    z->removeChangeListener (&ear);
}
