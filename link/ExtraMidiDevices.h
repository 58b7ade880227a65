#pragma once

#include "link/MidiDeviceLayer.h"

// Devices a process may add to the platform's MIDI devices: stand-ins for hardware, registered by
// whatever provides them (the emulated keyboard) before the first processor is built. The provider
// builds its devices on first call and keeps them for the life of the process. It may name the port
// (input and output of that name) that a profile without a port file starts on: a stand-in that was
// asked for is what the user means to play with.
class ExtraMidiDevices
{
public:
    using Provider = MidiDeviceLayer& (*)();

    static void setProvider (Provider provider, const char* portForNewProfile = nullptr) noexcept;
    static Provider getProvider() noexcept;
    static juce::String getPortForNewProfile();
};
