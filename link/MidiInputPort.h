#pragma once

// An opened MIDI input of the device layer. It delivers to the callback it was opened with, on its
// own thread, while started. Destroying it closes the device; after stop() or destruction returns,
// no callback is running or will run.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};
