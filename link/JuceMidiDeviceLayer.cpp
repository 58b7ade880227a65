/*
 * Opens the platform's MIDI devices through the framework and wraps each one in the port
 * interfaces the link uses. An input port only starts and stops the framework device, which was
 * opened with the caller's callback. An output port goes through the delivery queue, which calls
 * writeToWire when each message is due. An open that the framework refuses returns an empty
 * pointer.
 */
#include "link/JuceMidiDeviceLayer.h"
#include "link/QueuedMidiOutput.h"

#if JUCE_LINUX && JUCE_ALSA
 #include <alsa/asoundlib.h>
#endif

namespace
{
    class JuceInputPort : public MidiInputPort
    {
    public:
        explicit JuceInputPort (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
        void start() override  { input->start(); }
        void stop() override   { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };

    class JuceOutputPort : public QueuedMidiOutput
    {
    public:
        explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}
        // Closes while output still exists, since members are destroyed only after this body runs.
        ~JuceOutputPort() override { close(); }

    protected:
        // The time argument is unused because the queue calls this only once the message is due.
        void writeToWire (const juce::MidiMessage& message, double) override  { output->sendMessageNow (message); }
        void closeDevice() override                                            { output.reset(); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceLayer::getInputDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceLayer::getOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> JuceMidiDeviceLayer::openInput (const juce::String& identifier,
                                                               juce::MidiInputCallback* callback)
{
    // The framework returns null for a device it cannot open; the caller then gets an empty
    // pointer.
    if (auto input = juce::MidiInput::openDevice (identifier, callback))
        return std::make_unique<JuceInputPort> (std::move (input));
    return {};
}

std::unique_ptr<MidiOutputPort> JuceMidiDeviceLayer::openOutput (const juce::String& identifier)
{
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));
    return {};
}

JuceMidiDeviceLayer& JuceMidiDeviceLayer::shared()
{
    // A function-local static, made on first use and initialised once even when first called from
    // several threads.
    static JuceMidiDeviceLayer layer;
    return layer;
}

void JuceMidiDeviceLayer::loadSystemConfiguration()
{
   #if JUCE_LINUX && JUCE_ALSA
    // The library keeps what it read for every later open in the process, and guards it itself.
    (void) snd_config_update();
   #endif
}
