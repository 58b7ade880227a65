#include "emulator/EmulatorDevices.h"
#include "emulator/EmulatedKeyboard.h"

#include <atomic>

namespace
{
    std::atomic<EmulatedKeyboard*> processKeyboard { nullptr };
}

MidiDeviceLayer& EmulatorDevices::layer()
{
    static VirtualMidiDevices virtualDevices;
    static EmulatedKeyboard emulated (virtualDevices);
    processKeyboard = &emulated;
    return virtualDevices;
}

EmulatedKeyboard* EmulatorDevices::keyboard() noexcept
{
    return processKeyboard.load();
}
