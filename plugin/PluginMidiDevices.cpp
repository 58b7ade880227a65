#include "plugin/PluginMidiDevices.h"
#include "link/CombinedMidiDeviceLayer.h"
#include "link/JuceMidiDeviceLayer.h"
#include "tools/emulator/EmulatedKeyboard.h"

#include <atomic>

namespace
{
    std::atomic<EmulatedKeyboard*> keyboard { nullptr };

    bool emulatorWanted()
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (PluginMidiDevices::emulatorVariable, {});
        return value.isNotEmpty() && value != "0";
    }

    MidiDeviceLayer& withEmulator()
    {
        // Built once, on first need, and kept for the life of the process: every processor of the
        // process sees the same keyboard.
        static VirtualMidiDevices virtualDevices;
        static EmulatedKeyboard emulated (virtualDevices);
        static CombinedMidiDeviceLayer combined ({ &JuceMidiDeviceLayer::shared(), &virtualDevices });
        keyboard = &emulated;
        return combined;
    }
}

MidiDeviceLayer& PluginMidiDevices::get()
{
    if (emulatorWanted())
        return withEmulator();
    return JuceMidiDeviceLayer::shared();
}

EmulatedKeyboard* PluginMidiDevices::emulatedKeyboard()
{
    return keyboard.load();
}
