#pragma once

#include "link/MidiDeviceLayer.h"

// Devices a process may add to the platform's MIDI devices: stand-ins for hardware, registered by
// whatever provides them (the emulated keyboard) before the first processor is built. The provider
// builds its devices on first call and keeps them for the life of the process.
class ExtraMidiDevices
{
public:
    using Provider = MidiDeviceLayer& (*)();

    static void setProvider (Provider provider) noexcept;
    static Provider getProvider() noexcept;
};
