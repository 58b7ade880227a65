#include "emulator/EmulatorDevices.h"
#include "emulator/EmulatedKeyboard.h"

#include <atomic>

namespace
{
    std::atomic<EmulatedKeyboard*> processKeyboard { nullptr };
    std::atomic<bool> readerCame { false };
}

MidiDeviceLayer& EmulatorDevices::layer()
{
    static VirtualMidiDevices virtualDevices;
    static EmulatedKeyboard& emulated = [] (VirtualMidiDevices& devices) -> EmulatedKeyboard&
    {
        // A host that loaded the plug-in keeps it, and this keyboard, for as long as it runs, and has
        // no way to read the keyboard's records (its transcript file is how it sees what came): kept
        // for nobody, they grew by every instance's exchange with the keyboard. A reader in this
        // process takes the keyboard through keyboard(), which keeps them from then on.
        static EmulatedKeyboard made (devices);
        made.setRecording (false);
        return made;
    } (virtualDevices);
    processKeyboard = &emulated;
    return virtualDevices;
}

EmulatedKeyboard* EmulatorDevices::keyboard() noexcept
{
    auto* k = processKeyboard.load();
    if (k != nullptr && ! readerCame.exchange (true))
        k->setRecording (true);
    return k;
}
