#include <gtest/gtest.h>

#include <cstdlib>

#include "link/DataFolder.h"
#include "link/PortFile.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/PluginMidiDevices.h"
#include "support/TestSupport.h"
#include "tools/emulator/EmulatedKeyboard.h"

namespace
{
    // A processor as a host would build it, with the emulated keyboard among the devices and its
    // port pair saved as the chosen ports.
    struct ProcessorWithKeyboard : testing::Test
    {
        ProcessorWithKeyboard()
        {
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
            PluginMidiDevices::get();
            keyboard = PluginMidiDevices::emulatedKeyboard();
            keyboard->received().clear();

            const juce::String name (EmulatedKeyboard::defaultPortName);
            DataFolder::writeBlockToFile (PortFile::encode ({ name, name, "NONE" }), DataFolder::portFile());
        }

        ~ProcessorWithKeyboard() override { unsetenv (PluginMidiDevices::emulatorVariable); }

        testsupport::TempHome home;
        EmulatedKeyboard* keyboard = nullptr;
    };
}

TEST_F (ProcessorWithKeyboard, OpensTheSavedPortsAndTheIdentityReplyComesBackOnTheInputThread)
{
    OmbrelAudioProcessor processor;
    auto& controller = processor.getController();
    ASSERT_TRUE (controller.getPorts().isInputOpen());
    ASSERT_TRUE (controller.getPorts().isOutputOpen());
    EXPECT_EQ (keyboard->received().size(), 0u) << "nothing is sent during start-up";

    std::mutex lock;
    std::vector<uint8_t> reply;
    juce::Thread::ThreadID replyThread = nullptr;
    controller.setIncomingMidiTap ([&] (const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> sl (lock);
        reply.assign (m.getRawData(), m.getRawData() + m.getRawDataSize());
        replyThread = juce::Thread::getCurrentThreadId();
    });

    controller.pollKeyboard();

    ASSERT_TRUE (keyboard->received().waitForCount (ReceivedMidi::Kind::identityRequest, 1, 2000));
    EXPECT_EQ (keyboard->received().all().front().bytes, (std::vector<uint8_t> { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }));

    ASSERT_TRUE (testsupport::pumpUntil ([&] { const std::lock_guard<std::mutex> sl (lock); return ! reply.empty(); }));
    controller.setIncomingMidiTap (nullptr);
    EXPECT_EQ (reply, (std::vector<uint8_t> { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x46, 0x00, 0x01, 0x00,
                                              0x01, 0x00, 0x00, 0x00, 0xF7 }));
    EXPECT_NE (replyThread, juce::Thread::getCurrentThreadId()) << "delivered on the MIDI input thread";
}

TEST_F (ProcessorWithKeyboard, HostMidiGoesThruToTheKeyboardExceptFilteredControllers)
{
    OmbrelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    processor.getController().thruHostToPort = true;

    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 10);    // filtered out
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 64), 20);
    midi.addEvent (juce::MidiMessage::programChange (2, 5), 30);
    processor.processBlock (audio, midi);

    ASSERT_TRUE (keyboard->received().waitUntil ([] (const auto& log) { return log.size() >= 3; }, 2000));
    testsupport::pumpFor (50);
    std::vector<std::vector<uint8_t>> got;
    for (auto& m : keyboard->received().all())
        got.push_back (m.bytes);
    EXPECT_EQ (got, (std::vector<std::vector<uint8_t>> { { 0x91, 60, 90 }, { 0xB1, 1, 64 }, { 0xC1, 5 } }));
}
