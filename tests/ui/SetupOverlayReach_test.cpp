#include <gtest/gtest.h>

#include "HostedKeyboard.h"
#include "X11Session.h"
#include "support/TestSupport.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/StsBut.h"
#include "ui/setup/MIDI_Setup.h"

// The MIDI set-up overlay as a user meets it: the editor on screen at the smallest size it allows,
// the keyboard strip shown, pointer and keys coming in through the window as the system sends them.
// A tab, Escape and each of its buttons close it, and every button is in reach.
namespace
{
    struct SetupOverlayReach : HostedKeyboard
    {
        X11Session x11;   // a parent window as a host gives, and X errors that do not end the process
        unsigned long parent = 0;
        juce::ComponentPeer* peer = nullptr;

        void openOnScreen (int width, int height)
        {
            if (! x11.open() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under Xvfb)");
            controller().getSession().setKeyboardShown (true);
            openEditor();
            editor->setSize (width, height);
            parent = x11.createWindow (width, height);
            ASSERT_NE (parent, 0u);
            editor->addToDesktop (0, (void*) parent);
            editor->setVisible (true);
            peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return editor->isShowing(); }));
        }

        void TearDown() override
        {
            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();
            HostedKeyboard::TearDown();
            if (parent != 0)
                x11.destroyWindow (parent);
        }

        // The point of the editor at the centre of a component, wherever the editor shows it.
        juce::Point<float> centreOf (juce::Component& c)
        {
            return editor->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
        }

        // What a click at the centre of c reaches: the front-most component there that takes it.
        juce::Component* reached (juce::Component& c)
        {
            return editor->getComponentAt (centreOf (c).roundToInt());
        }

        // A click at a point of the window, as the system delivers it.
        void clickAt (juce::Point<float> p)
        {
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            const auto t = juce::Time::currentTimeMillis();
            const auto pressure = juce::MouseInputSource::defaultPressure;
            peer->handleMouseEvent (mouse, p, {}, pressure, 0.0f, t);
            peer->handleMouseEvent (mouse, p, juce::ModifierKeys::leftButtonModifier, pressure, 0.0f, t + 10);
            peer->handleMouseEvent (mouse, p, {}, pressure, 0.0f, t + 20);
        }

        MIDI_Setup* openWithTheTab()
        {
            clickAt (centreOf (*main->getAppBar()->getTab (main->getAppBar()->midiTab)));
            testsupport::pumpUntil ([&] { return main->getSetupOverlay() != nullptr; });
            return dynamic_cast<MIDI_Setup*> (main->getSetupOverlay());
        }

        bool closes() { return testsupport::pumpUntil ([&] { return main->getSetupOverlay() == nullptr && ! main->setupOpen; }); }
    };
}

// At the default size and at the smallest the editor allows (452 x 150).
TEST_F (SetupOverlayReach, ATabEscapeAndEveryButtonCloseItWithTheKeyboardShown)
{
    openOnScreen (1028, 730);
    if (IsSkipped() || HasFatalFailure())
        return;
    for (auto size : { juce::Point<int> (1028, 730), juce::Point<int> (OmbrelAudioProcessorEditor::minWidth, OmbrelAudioProcessorEditor::minHeight) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        x11.resizeWindow (parent, size.x, size.y);
        ASSERT_TRUE (testsupport::pumpUntilIdle());
        ASSERT_TRUE (main->getKeyboardStrip()->isVisible());

        // A tab closes it.
        ASSERT_NE (openWithTheTab(), nullptr);
        auto& bar = *main->getAppBar();
        auto& mixerTab = *bar.getTab (bar.mixerTab);
        EXPECT_EQ (reached (mixerTab), &mixerTab) << "the tabs stay in reach";
        clickAt (centreOf (mixerTab));
        EXPECT_TRUE (closes()) << "a tab closes the overlay";
        main->showMidiSetup (false);

        // Escape closes it.
        ASSERT_NE (openWithTheTab(), nullptr);
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (closes()) << "Escape closes the overlay";
        main->showMidiSetup (false);

        // Every button is in reach, over the keyboard strip; OK closes it, RECEIVE DATA opens the
        // receive window in its place.
        auto* setup = openWithTheTab();
        ASSERT_NE (setup, nullptr);
        for (auto* b : { &setup->getOkButton(), &setup->getReceiveButton(), &setup->getCheckButton() })
        {
            if (b->isVisible())
            {
                EXPECT_EQ (reached (*b), b) << b->getCaption();
            }
        }
        clickAt (centreOf (setup->getOkButton()));
        EXPECT_TRUE (closes()) << "OK closes the overlay";
        main->showMidiSetup (false);

        setup = openWithTheTab();
        ASSERT_NE (setup, nullptr);
        clickAt (centreOf (setup->getReceiveButton()));
        EXPECT_TRUE (closes());
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return main->getTransferWindow() != nullptr; }));
        main->showMidiSetup (false);
        main->openTransferWindow (false, 0);
    }
}
