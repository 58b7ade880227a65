#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// What the controller's helpers send to the keyboard through. The port controller is one; each send
// returns whether the output took it.
class KeyboardPort
{
public:
    virtual ~KeyboardPort() = default;

    virtual bool sendNow (const juce::MidiBuffer& block) = 0;
    virtual bool sendAtHiResTime (const juce::MidiBuffer& block, int delayMs, double samplesPerSecond) = 0;
    virtual bool sendSysex (juce::MemoryBlock message) = 0;
    virtual bool sendSysexPayload (juce::MemoryBlock payload) = 0;
    virtual bool queueChannelValue (uint8_t channel, uint8_t high, uint8_t low) = 0;

    // A host parameter change, handed over as it is, from any thread without allocating or waiting:
    // the port builds its messages (the parameter link's buildForSending) where it sends them.
    virtual bool queueParameterSend (int index, int value, int delayMs, double sampleRate) = 0;
    // The same, stamped at stampMs on the send clock rather than now: where the host's block that
    // made it lies, so that it keeps its place among the block's events. A port that keeps no
    // clock sends it as any other.
    virtual bool queueParameterSendAt (int index, int value, int delayMs, double sampleRate, double /*stampMs*/)
    {
        return queueParameterSend (index, value, delayMs, sampleRate);
    }

    // Channels 0..15.
    virtual bool sendNoteOn (int channel, int note, uint8_t velocity) = 0;
    virtual bool sendNoteOff (int channel, int note) = 0;
    virtual bool sendPitchBend (int channel, int value) = 0;

    // The device number byte of the keyboard's system-exclusive frame.
    virtual uint8_t getDeviceByte() const noexcept = 0;
};
