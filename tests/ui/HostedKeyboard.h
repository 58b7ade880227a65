#pragma once

// A processor whose saved ports are the emulated keyboard's, as a host runs it, optionally with its
// editor open. What the plug-in sends is read back from the keyboard's log; flush() bounds the wait.

#include "EditorRig.h"
#include "support/TestFolders.h"
#include "support/ControllerPump.h"

// Hears what the processor reports to the host.
struct HostEar : juce::AudioProcessorListener
{
    std::vector<std::pair<int, float>> changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

struct HostedKeyboard : ::testing::Test
{
    testsupport::TempFolder home;
    EmulatedKeyboard* keyboard = nullptr;
    std::unique_ptr<OmbrelAudioProcessor> processor;
    std::unique_ptr<editorrig::Editor> rig;
    juce::AudioProcessorEditor* editor = nullptr;
    MainComp* main = nullptr;

    void SetUp() override
    {
        keyboard = &editorrig::keyboard();
        keyboard->setIdentity ({});
        editorrig::savePorts (home.folder(), editorrig::emulatorName, editorrig::emulatorName);
        processor = std::make_unique<OmbrelAudioProcessor> (home.folder());
        ASSERT_TRUE (processor->getController().getConnection().getPorts().isOutputOpen());
    }

    void openEditor()
    {
        rig = std::make_unique<editorrig::Editor> (*processor);
        editor = rig->editor.get();
        main = rig->main;
        ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (controller(), *main));
    }

    void TearDown() override
    {
        rig.reset();
        processor.reset();
        if (keyboard != nullptr)
            keyboard->setIdentity ({});
        unsetenv (PluginMidiDevices::emulatorVariable);
    }

    MidiCntrState& controller() { return processor->getController(); }

    // Everything sent before the identity request has reached the keyboard once the request has:
    // the output delivers in order.
    void flush()
    {
        const auto before = keyboard->received().count (ReceivedMidi::Kind::identityRequest);
        controller().getConnection().pollKeyboard();
        ASSERT_TRUE (keyboard->received().waitForCount (ReceivedMidi::Kind::identityRequest, before + 1, 10000));
    }

    // Forgets what the keyboard received so far (start-up traffic included).
    void clearReceived()
    {
        flush();
        keyboard->received().clear();
    }

    // The multi edits received (address 5), leaving out the plug-in's other traffic.
    std::vector<ReceivedAddressSequence> multiEdits()
    {
        flush();
        std::vector<ReceivedAddressSequence> out;
        for (auto& s : keyboard->received().addressSequences())
            if (s.a1 == 5)
                out.push_back (s);
        return out;
    }
};
