#pragma once

// The plug-in as a host runs it, for the editor's end-to-end tests: a processor whose saved ports
// are the emulated keyboard's, its editor, and an ear on what the host is told.

#include <gtest/gtest.h>

#include <cstdlib>

#include "MouseAt.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "plugin/PluginMidiDevices.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"

// What the host hears of the processor: every automated change by parameter index.
struct HostEar : juce::AudioProcessorListener
{
    std::vector<std::pair<int, float>> changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<float> valuesOf (int index) const
    {
        std::vector<float> out;
        for (auto& c : changes)
            if (c.first == index)
                out.push_back (c.second);
        return out;
    }
};

struct InProcessEditor : ::testing::Test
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
        // The first editor of a processor opens under the about panel; a click closes it, as a user's would.
        if (auto* about = main->getAbout())
        {
            about->mouseDown (mouseAt (*about, 10, 10));
            ASSERT_TRUE (testsupport::pumpUntil ([this] { return main->getAbout() == nullptr; }, 5000));
        }
        testsupport::pumpFor (20);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        if (keyboard != nullptr)
            keyboard->setIdentity ({});
        unsetenv (PluginMidiDevices::emulatorVariable);
    }

    // Everything sent before the identity request has reached the keyboard once the request has:
    // the output delivers in order.
    void flushKeyboard()
    {
        const auto before = keyboard->received().count (ReceivedMidi::Kind::identityRequest);
        processor->getController().pollKeyboard();
        ASSERT_TRUE (keyboard->received().waitForCount (ReceivedMidi::Kind::identityRequest, before + 1, 10000));
    }
};
