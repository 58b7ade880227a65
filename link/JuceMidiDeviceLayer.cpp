#include "link/JuceMidiDeviceLayer.h"
#include "link/QueuedMidiOutput.h"

#include <system_error>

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
        ~JuceOutputPort() override { close(); }

    protected:
        void writeToWire (const juce::MidiMessage& message, double) override  { output->sendMessageNow (message); }
        void closeDevice() override                                            { output.reset(); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };
}

JuceMidiDeviceLayer::~JuceMidiDeviceLayer()
{
    awaitPreparation();
}

void JuceMidiDeviceLayer::prepare()
{
   #if JUCE_LINUX && JUCE_ALSA
    // The first device list of a process opens the ALSA sequencer, which first reads and parses the
    // whole ALSA configuration: about as long as the rest of the start-up. It is parsed here, beside
    // the start-up's own work; the library keeps it for every later open. Once per process.
    const std::lock_guard<std::mutex> lock (preparation);
    if (prepared)
        return;
    prepared = true;
    try
    {
        preparing = std::thread ([] { snd_config_update(); });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the first list parses it, as it would anyway.
    }
   #endif
}

void JuceMidiDeviceLayer::awaitPreparation()
{
    const std::lock_guard<std::mutex> lock (preparation);
    if (preparing.joinable())
        preparing.join();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceLayer::getInputDevices()
{
    awaitPreparation();
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceLayer::getOutputDevices()
{
    awaitPreparation();
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> JuceMidiDeviceLayer::openInput (const juce::String& identifier,
                                                               juce::MidiInputCallback* callback)
{
    awaitPreparation();
    if (auto input = juce::MidiInput::openDevice (identifier, callback))
        return std::make_unique<JuceInputPort> (std::move (input));
    return {};
}

std::unique_ptr<MidiOutputPort> JuceMidiDeviceLayer::openOutput (const juce::String& identifier)
{
    awaitPreparation();
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));
    return {};
}

JuceMidiDeviceLayer& JuceMidiDeviceLayer::shared()
{
    static JuceMidiDeviceLayer layer;
    return layer;
}
