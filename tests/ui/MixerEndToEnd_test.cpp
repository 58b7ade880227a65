#include <gtest/gtest.h>

#include <cstdlib>

#include "Snapshot.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "plugin/PluginMidiDevices.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/NameSlot.h"
#include "ui/pages/ChMixerComp.h"
#include "ui/pages/MixButt.h"
#include "ui/pages/Mixer_Channel.h"

namespace
{
    juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p, now, 1, false);
    }

    struct HostEar : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> changes;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // The plug-in as a host runs it: a processor whose saved ports are the emulated keyboard's, and
    // its editor with the mixer page in view.
    struct HostedMixer : ::testing::Test
    {
        testsupport::TempHome home;
        EmulatedKeyboard* keyboard = nullptr;
        std::unique_ptr<OmbrelAudioProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        MainComp* main = nullptr;

        void SetUp() override
        {
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
            PluginMidiDevices::get();
            keyboard = EmulatorDevices::keyboard();
            ASSERT_NE (keyboard, nullptr);
            keyboard->setIdentity ({});
            const juce::String name (EmulatedKeyboard::defaultPortName);
            DataFolder::writeBlockToFile (PortFile::encode ({ name, name, "NONE" }), DataFolder::portFile());

            processor = std::make_unique<OmbrelAudioProcessor>();
            ASSERT_TRUE (processor->getController().getPorts().isOutputOpen());
            editor.reset (processor->createEditor());
            main = dynamic_cast<OmbrelAudioProcessorEditor&> (*editor).getMainComp();
            ASSERT_NE (main->getMixer(), nullptr);
            testsupport::pumpFor (20);
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            keyboard->setIdentity ({});
            unsetenv (PluginMidiDevices::emulatorVariable);
        }

        ChMixerComp& mixer() { return dynamic_cast<ChMixerComp&> (*main->getMixer()); }

        // Everything sent before the identity request has reached the keyboard once the request has:
        // the output delivers in order.
        void flushKeyboard()
        {
            const auto before = keyboard->received().count (ReceivedMidi::Kind::identityRequest);
            processor->getController().pollKeyboard();
            ASSERT_TRUE (keyboard->received().waitForCount (ReceivedMidi::Kind::identityRequest, before + 1, 10000));
        }
    };
}

TEST_F (HostedMixer, HostAutomationOfALevelMovesTheStripSlider)
{
    const int level = 4 * 16 + 10;   // channel 5's level, -96..24
    auto& slider = mixer().getStrip (4).getControl (10);
    struct Case { float normalised; int shown; };
    for (auto c : { Case { 1.0f, 24 }, Case { 0.0f, -96 }, Case { 0.5f, -36 } })
    {
        processor->setParameter (level, c.normalised);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return slider.getValue() == c.shown; }, 5000)) << c.normalised;
        EXPECT_EQ (slider.getValueText(), processor->getController().getParameterValueText (level, c.shown));
    }
}

TEST_F (HostedMixer, DraggingALevelReachesTheHostAndTheKeyboardOnce)
{
    HostEar ear;
    processor->addListener (&ear);
    flushKeyboard();
    keyboard->received().clear();

    const int level = 2 * 16 + 10;
    auto& slider = mixer().getStrip (2).getControl (10);
    slider.mouseDown (mouseAt (slider, 17, 60));
    slider.mouseDrag (mouseAt (slider, 17, 46));    // 24 - truncate (40 * 120 / 137) = -11
    slider.mouseUp (mouseAt (slider, 17, 46));

    auto& controller = processor->getController();
    EXPECT_EQ (controller.getParameterValue (level), -11);
    ASSERT_EQ (ear.changes.size(), 1u);
    EXPECT_EQ (ear.changes[0].first, level);
    EXPECT_NEAR (ear.changes[0].second, (-11.0f + 96.0f) / 120.0f, 1.0e-6f);

    // The level's edit goes on the strip's channel; the session's other traffic is not counted.
    const auto levelEdits = [this]
    {
        std::vector<ReceivedAddressSequence> out;
        for (auto& s : keyboard->received().addressSequences())
            if (s.channel == 2)
                out.push_back (s);
        return out;
    };
    flushKeyboard();
    const auto sequences = levelEdits();
    ASSERT_EQ (sequences.size(), 1u);
    EXPECT_EQ (sequences[0].value, -11);

    // The page shows the accepted value, and its own refresh from the controller's event sends nothing.
    testsupport::pumpFor (50);
    EXPECT_EQ (slider.getValue(), -11);
    EXPECT_EQ (ear.changes.size(), 1u);
    flushKeyboard();
    EXPECT_EQ (levelEdits().size(), 1u);
    processor->removeListener (&ear);
}

TEST_F (HostedMixer, ChannelButtonPicksTheChannelOnTheKeyboardInProgramMode)
{
    auto& controller = processor->getController();
    ASSERT_EQ (controller.playingMode.load(), 1);
    keyboard->received().clear();
    auto& button = mixer().getButtonBar().getChannelButton (5);
    button.mouseDown (mouseAt (button, 10, 10));
    button.mouseUp (mouseAt (button, 10, 10));

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return controller.midiChannel == 6; }, 3000));
    flushKeyboard();
    const auto picks = keyboard->received().ofKind (ReceivedMidi::Kind::channelSelect);
    ASSERT_EQ (picks.size(), 1u);
    EXPECT_EQ (picks[0].value, 5);
    // This build has no program page yet: the mixer stays in view.
    EXPECT_TRUE (mixer().isVisible());
}

TEST_F (HostedMixer, FullPageSnapshot)
{
    auto& controller = processor->getController();
    for (int ch = 0; ch < 16; ++ch)
    {
        processor->setParameterFromUi (ch * 16 + 10, -40 + ch * 4);
        processor->setParameterFromUi (ch * 16 + 9, -64 + ch * 8);
        processor->setParameterFromUi (ch * 16 + 4, ch * 6);
        processor->setParameterFromUi (ch * 16 + 7, 120 - ch * 7);
        processor->setParameterFromUi (ch * 16 + 5, ch % 2);
        mixer().raiseMeter (ch, 20 + ch * 7);
    }
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return mixer().getStrip (15).getControl (10).getValue() == 20; }, 5000));
    main->handleAppBarCommand (MainComp::cmdMixer);
    ASSERT_EQ (editor->getWidth(), 1028);
    ASSERT_EQ (editor->getHeight(), 730);
    const auto img = snapshot::write (*editor, "mixer_page");
    ASSERT_EQ (img.getWidth(), 1028);
    juce::ignoreUnused (controller);

    // Each strip's slice of the page background sits where the strip is drawn: its outline's grey
    // shows along the strip's left edge, and not in the gap between two strips.
    const int margin = mixer().getMargin();
    const auto at = [&] (int x, int y) { return img.getPixelAt (16 + margin + x, 64 + y); };
    EXPECT_GT (at (0, 62 + 300).getBrightness(), at (59, 62 + 300).getBrightness());
}
