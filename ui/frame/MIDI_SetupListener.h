#pragma once

// Told of each command of the MIDI set-up overlay: a set-up code and its value.
class MIDI_SetupListener
{
public:
    virtual ~MIDI_SetupListener() = default;
    virtual void midiSetupChanged (int code, int value) = 0;
};
