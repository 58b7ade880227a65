#pragma once

#include "link/MidiDeviceLayer.h"

class EmulatedKeyboard;

// The process's emulated keyboard and its virtual port pair, offered to the plug-in as extra MIDI
// devices. Linking emulator/EmulatorRegistration.cpp into a program registers them.
class EmulatorDevices
{
public:
    // Builds the virtual devices and the keyboard on first call; kept for the life of the process.
    static MidiDeviceLayer& layer();

    // The process's emulated keyboard, or null while nothing asked for its devices.
    static EmulatedKeyboard* keyboard() noexcept;
};
