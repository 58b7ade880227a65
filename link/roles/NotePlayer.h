#pragma once

// The editor's own playing: the on-screen keyboard, the test notes and the wheels, on the channel,
// octave and velocity the editor keeps across windows. Channels 0..15 (below 0 plays on the first,
// above 15 sends nothing). Message thread.
class NotePlayer
{
public:
    virtual ~NotePlayer() = default;

    virtual int getMidiChannel() const noexcept = 0;
    virtual int getKeyboardOctave() const noexcept = 0;
    virtual void setKeyboardOctave (int octave) noexcept = 0;
    virtual int getFixedVelocity() const noexcept = 0;
    virtual void setFixedVelocity (int velocity) noexcept = 0;

    virtual bool sendNoteOn (int channel, int note, int velocity) = 0;
    virtual bool sendNoteOff (int channel, int note) = 0;
    virtual bool sendPitchBend (int channel, int value, bool alsoToHost) = 0;
    virtual void sendModWheel (int channel, int value) = 0;
    virtual void queueModWheelForHost (int channel, int value) = 0;
    virtual int getHostModChannel() const noexcept = 0;
    // The keyboard shows the channel picked (in program mode; it sends nothing otherwise).
    virtual bool sendChannelSelect (int channel) = 0;
};
