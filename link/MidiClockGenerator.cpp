#include "link/MidiClockGenerator.h"

#include <cmath>

namespace
{
    constexpr uint8_t continuePending = 2;
    constexpr uint8_t stopSentForWrap = 1;

    double roundHalfUp (double x)   { return std::floor (x + 0.5); }
}

MidiClockGenerator::MidiClockGenerator()
    : clockMessage (juce::MidiMessage::midiClock()),
      continueMessage (juce::MidiMessage::midiContinue()),
      stopMessage (juce::MidiMessage::midiStop())
{
}

void MidiClockGenerator::encodeSongPosition (double quarterNotes, juce::MidiBuffer& out) const
{
    // Pre-roll gives negative positions and far positions overflow 14 bits: keep it on the wire's scale
    // (NaN fails both tests and reads as 0).
    const double sixteenths = std::ceil (quarterNotes * 4.0);
    const int s = sixteenths >= 16383.0 ? 16383 : sixteenths > 0.0 ? (int) sixteenths : 0;
    const uint8_t bytes[] = { 0xF2, (uint8_t) (s & 127), (uint8_t) ((s >> 7) & 127) };
    out.addEvent (bytes, 3, 0);
}

void MidiClockGenerator::processBlock (const HostTransport& t, juce::MidiBuffer& out, int n, double rate)
{
    // Checked before anything is converted to an integer (NaN fails every comparison); a block with
    // garbage in it produces nothing and leaves the state for the next sound block.
    const double bpm = t.bpm;
    const bool loops = t.isLooping && t.ppqLoopEnd != t.ppqLoopStart;
    if (! HostTransport::isUsableTempo (bpm) || ! HostTransport::isUsableSampleRate (rate) || n <= 0
        || ! HostTransport::isUsablePosition (t.ppqPosition)
        || (loops && ! HostTransport::isUsablePosition (t.ppqLoopEnd)))
        return;

    const double samplesPerClock = std::nearbyint (rate * 60.0 / (bpm * 24.0));
    if (samplesPerClock < 1.0)
        return;
    const auto m = (long long) samplesPerClock;

    const double q = bpm / 60.0 / rate;
    const double c = sampleOffset * q + t.ppqPosition;
    const double w = rate * tolerance * q;
    const auto jumped = [this, w] (double p) { return p < lastPosition - w || p > lastPosition + w; };

    if (! t.isPlaying && ! t.isRecording)
    {
        if (running != 0 || jumped (c))
        {
            out.addEvent (stopMessage, 0);
            encodeSongPosition (c, out);
        }
        lastPosition = c;
        pending = continuePending;
        running = 0;
        return;
    }

    if (running == 0)
    {
        nextBoundary = std::ceil (c * 4.0) / 4.0;
        if (jumped (c))
            encodeSongPosition (nextBoundary, out);
    }
    else if (jumped (c))
    {
        nextBoundary = std::ceil (c * 4.0) / 4.0;
        if (pending == 0)
            out.addEvent (stopMessage, 0);
        encodeSongPosition (c, out);
        pending = continuePending;
    }

    const auto s0 = (long long) roundHalfUp (60.0 / bpm * c * rate);

    // Sample by sample only while a continue or a loop's stop may still fall in this block; clocks are
    // placed directly. Events at one sample keep their order: continue, stop, clock.
    const auto walking = [this, loops] { return (pending & continuePending) != 0 || (loops && (pending & stopSentForWrap) == 0); };
    for (int i = 0; i < n && walking(); ++i)
    {
        const double f = c + i * q;
        if (f >= nextBoundary)
        {
            if ((pending & continuePending) != 0)
            {
                out.addEvent (continueMessage, i);
                pending &= (uint8_t) ~continuePending;
            }
            if (loops)
            {
                const auto d = (long long) roundHalfUp (std::abs (t.ppqLoopEnd - f) * 60.0 / bpm * rate);
                if ((pending & stopSentForWrap) == 0 && d <= m)
                {
                    if (sendStopAtLoopEnd != 0)
                        out.addEvent (stopMessage, i);
                    pending |= stopSentForWrap;
                }
            }
        }
    }
    lastPosition = c + (n - 1) * q;

    // Clocks fall on absolute multiples of the clock period, so they stay in phase across blocks.
    if (clockEnabled != 0)
    {
        const long long phase = ((s0 % m) + m) % m;
        for (long long i = phase == 0 ? 0 : m - phase; i < n; i += m)
            out.addEvent (clockMessage, (int) i);
    }

    running = 1;
}
