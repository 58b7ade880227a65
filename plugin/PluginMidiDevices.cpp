#include "plugin/PluginMidiDevices.h"
#include "link/CombinedMidiDeviceLayer.h"
#include "link/ExtraMidiDevices.h"
#include "link/JuceMidiDeviceLayer.h"

namespace
{
    bool emulatorWanted()
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (PluginMidiDevices::emulatorVariable, {});
        return value.isNotEmpty() && value != "0";
    }

    MidiDeviceLayer& withExtraDevices (ExtraMidiDevices::Provider provider)
    {
        // Built once, on first need, and kept for the life of the process: every processor of the
        // process sees the same devices.
        static CombinedMidiDeviceLayer combined ({ &JuceMidiDeviceLayer::shared(), &provider() });
        return combined;
    }
}

MidiDeviceLayer& PluginMidiDevices::get()
{
    if (auto provider = ExtraMidiDevices::getProvider(); provider != nullptr && emulatorWanted())
        return withExtraDevices (provider);
    return JuceMidiDeviceLayer::shared();
}

juce::String PluginMidiDevices::portForNewProfile()
{
    if (ExtraMidiDevices::getProvider() != nullptr && emulatorWanted())
        return ExtraMidiDevices::getPortForNewProfile();
    return {};
}
