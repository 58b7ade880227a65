#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The keyboard's ports and who answers on them, as the set-up overlay and the connection check use
// them. Message thread.
class KeyboardConnection
{
public:
    virtual ~KeyboardConnection() = default;

    // False until start-up has made the ports.
    virtual bool hasPorts() const noexcept = 0;
    // The system's devices as they are now.
    virtual juce::Array<juce::MidiDeviceInfo> getSystemInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getSystemOutputs() = 0;
    // The names chosen (and kept in the port file); "NONE" or empty when none was.
    virtual juce::String getChosenInputName() const = 0;
    virtual juce::String getChosenOutputName() const = 0;
    virtual int getThirdPortIndex() const = 0;
    virtual bool isInputOpen() const = 0;
    virtual bool isOutputOpen() const = 0;

    virtual void selectInputPort (int n) = 0;     // 0 "NONE", k the k-th device
    virtual void selectOutputPort (int n) = 0;
    virtual void selectInputPortByName (const juce::String& name) = 0;
    virtual void selectOutputPortByName (const juce::String& name) = 0;
    // Opens the named ports again and keeps the names as they were.
    virtual void restorePorts (const juce::String& inputName, const juce::String& outputName) = 0;
    virtual void accessPortFile (int mode) = 0;   // 0 load, 1 save

    // Asks the keyboard who it is; the answer sets the match flag.
    virtual void pollKeyboard() = 0;
    virtual bool isDeviceMatch() const noexcept = 0;
    virtual void setDeviceMatch (bool match) noexcept = 0;
    virtual juce::String getModelName() const = 0;

    // The names of a device list, in its order.
    static juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::StringArray names;
        for (const auto& d : devices)
            names.add (d.name);
        return names;
    }
};
