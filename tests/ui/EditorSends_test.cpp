#include <gtest/gtest.h>

#include <cstdlib>

#include "TestPages.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "model/MidiChannel.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "plugin/PluginMidiDevices.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"
#include "support/ControllerPump.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"
#include "ui/frame/PageEvent.h"

// What the editor's own controls send reaches the keyboard: a plug-in with the emulated keyboard on
// its saved ports, an editor with stand-in pages, and the keyboard's log of what it received.
namespace
{
    using Kind = ReceivedMidi::Kind;

    struct EditorSends : ::testing::Test
    {
        testsupport::TempFolder home;
        EmulatedKeyboard* keyboard = nullptr;
        std::unique_ptr<OmbrelAudioProcessor> processor;
        testpages::Log log;
        std::unique_ptr<OmbrelAudioProcessorEditor> editor;

        void SetUp() override
        {
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
            PluginMidiDevices::get();
            keyboard = EmulatorDevices::keyboard();
            ASSERT_NE (keyboard, nullptr);
            const juce::String name (EmulatedKeyboard::defaultPortName);
            SafeWrite::writeBlockToFile (PortFile::encode ({ name, name, "NONE" }), home.folder().portFile());

            processor = std::make_unique<OmbrelAudioProcessor> (home.folder());
            ASSERT_TRUE (controller().getConnection().getPorts().isOutputOpen());
            controller().getSession().setAboutShown (1);
            editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor, testpages::make (log));
            // The editor polls the keyboard as it opens; what the exchange sends is not looked at here.
            ASSERT_TRUE (keyboard->received().waitForCount (Kind::identityRequest, 1, 10000));
            ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), main()));
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            unsetenv (PluginMidiDevices::emulatorVariable);
        }

        MidiCntrState& controller() { return processor->getController(); }
        MainComp& main() { return *editor->getMainComp(); }
        testpages::KeyboardStrip& strip() { return *dynamic_cast<testpages::KeyboardStrip*> (main().getKeyboardStrip()); }

        void showStrip()
        {
            constexpr int keysTab = 3;
            main().getAppBar()->getTab (keysTab)->notifyListeners();
            ASSERT_TRUE (testsupport::pumpUntil ([this] { return main().getKeyboardStrip() != nullptr && strip().isVisible(); }));
        }

        // Moves the strip's modulation wheel and waits until the keyboard has the wheel's controller:
        // later sends are then known to have been made after everything before it. Other controllers
        // the plug-in sends meanwhile (its start-up traffic may still be arriving) are passed over.
        ReceivedMidi moveModWheel (int value)
        {
            const auto before = keyboard->received().ofKind (Kind::controller).size();
            strip().modValue = value;
            strip().mod.sendChangeMessage();
            ReceivedMidi wheel;
            EXPECT_TRUE (testsupport::pumpUntil ([&]
            {
                const auto got = keyboard->received().ofKind (Kind::controller);
                for (auto i = before; i < got.size(); ++i)
                    if (got[i].data1 == 1)
                    {
                        wheel = got[i];
                        return true;
                    }
                return false;
            }));
            return wheel;
        }

        void pickMixerStrip (int channel)
        {
            auto* mixer = dynamic_cast<testpages::Mixer*> (main().getMixer());
            ASSERT_NE (mixer, nullptr);
            mixer->post (PageEvent::make (PageEvent::KIND_STRIP_CLICKED, 0, 11, channel, 0));
            testsupport::pumpUntil ([mixer] { return mixer->pendingEvents.empty(); });
        }
    };
}

TEST_F (EditorSends, WheelsReachTheKeyboardOnTheCurrentChannel)
{
    showStrip();
    struct Case { int channel; int value; };
    for (const auto c : { Case { 0, 0 }, Case { 4, 33 }, Case { 15, 127 } })
    {
        SCOPED_TRACE (c.channel);
        controller().getSession().setMidiChannel (c.channel);

        const auto mod = moveModWheel (c.value);
        EXPECT_EQ (mod.channel, c.channel);
        EXPECT_EQ (mod.data1, 1);
        EXPECT_EQ (mod.data2, c.value);

        // The pitch wheel's 0..127 is the top seven bits of the bend; the host gets it too.
        const auto bends = keyboard->received().ofKind (Kind::pitchBend).size();
        strip().pitchValue = c.value;
        strip().pitch.sendChangeMessage();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard->received().ofKind (Kind::pitchBend).size() > bends; }));
        const auto bend = keyboard->received().ofKind (Kind::pitchBend).back();
        EXPECT_EQ (bend.channel, c.channel);
        EXPECT_EQ (bend.value, c.value * 128);

        juce::MidiBuffer forHost;
        controller().getHostBoundQueue().drainInto (forHost, 512);
        bool hostGotBend = false;
        for (const auto m : forHost)
        {
            const auto message = m.getMessage();
            hostGotBend = hostGotBend || (message.isPitchWheel() && message.getChannel() == MidiChannel::toMidiChannel (c.channel)
                                          && message.getPitchWheelValue() == c.value * 128);
        }
        EXPECT_TRUE (hostGotBend);
    }
}

TEST_F (EditorSends, AStripPickedOnTheMixerSelectsTheChannelOnTheKeyboardInProgramModeOnly)
{
    showStrip();
    struct Case { const char* mode; int keyboardMode; int channel; bool sent; };
    const Case cases[] = {
        { "program mode, channel 8",  1, 7,  true  },
        { "program mode, channel 1",  1, 0,  true  },
        { "program mode, channel 16", 1, 15, true  },
        { "multi mode",               2, 4,  false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        controller().getParameterLink().setPlayingMode (c.keyboardMode);
        const auto selectsBefore = keyboard->received().ofKind (Kind::channelSelect).size();

        pickMixerStrip (c.channel);
        EXPECT_EQ (controller().getMidiChannel(), c.channel);
        // Back on the mixer for the next pick.
        main().hideAllPages();
        main().openPage (MainComp::pageMixer, true);

        // A wheel move after the pick: once it is there, the pick's message would be there too.
        moveModWheel (c.channel);
        const auto selects = keyboard->received().ofKind (Kind::channelSelect);
        ASSERT_EQ (selects.size(), selectsBefore + (c.sent ? 1 : 0));
        if (c.sent)
        {
            EXPECT_EQ (selects.back().value, c.channel);
        }
    }
}
