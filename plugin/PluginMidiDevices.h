#pragma once

#include "link/MidiDeviceLayer.h"

// The MIDI devices a processor's controller uses: the platform's devices, and, when the environment
// variable OMBREL_EMULATED_KEYBOARD is set (and not "0") and the emulated keyboard is linked in, also
// its port pair, so the whole plug-in runs without hardware. Nothing of the emulator exists unless the
// variable is set.
class PluginMidiDevices
{
public:
    static constexpr const char* emulatorVariable = "OMBREL_EMULATED_KEYBOARD";

    static MidiDeviceLayer& get();

    // The port a profile without a port file starts on: the emulated keyboard's when it is asked for,
    // otherwise none (a new profile has no ports chosen).
    static juce::String portForNewProfile();
};
