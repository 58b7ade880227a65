#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "link/HostTransport.h"

// Turns the host transport of each audio block into MIDI clock for the keyboard: 24 clocks per quarter
// note in phase with the song position, song position when the position moves, stop when the
// transport stops or a loop is about to wrap, continue at the next sixteenth note after a start or jump.
// Audio thread only: the processor runs it once per block and hands what it made to the send queue.
class MidiClockGenerator
{
public:
    MidiClockGenerator();

    void processBlock (const HostTransport& transport, juce::MidiBuffer& out, int numSamples, double sampleRate);

    // Appends the song position of a position in quarter notes (rounded up to sixteenths) at sample 0.
    void encodeSongPosition (double quarterNotes, juce::MidiBuffer& out) const;

    uint8_t clockEnabled = 1;
    uint8_t running = 0;
    double lastPosition = -999.0;
    double tolerance = 0.001;
    double nextBoundary = 0.0;
    uint8_t sendStopAtLoopEnd = 1;
    uint8_t pending = 0;       // bit 1: continue pending; bit 0: stop sent for the coming loop wrap
    int sampleOffset = 0;

private:
    const juce::MidiMessage clockMessage, continueMessage, stopMessage;
};
