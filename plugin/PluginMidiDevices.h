#pragma once

#include "link/MidiDeviceLayer.h"

class EmulatedKeyboard;

// The MIDI devices a processor's controller uses: the platform's devices, and, when the environment
// variable OMBREL_EMULATED_KEYBOARD is set (and not "0"), also the emulated keyboard's port pair, so
// the whole plug-in runs without hardware. Nothing of the emulator exists unless the variable is set.
class PluginMidiDevices
{
public:
    static constexpr const char* emulatorVariable = "OMBREL_EMULATED_KEYBOARD";

    static MidiDeviceLayer& get();

    // The process's emulated keyboard, or null while the variable has not been set.
    static EmulatedKeyboard* emulatedKeyboard();
};
