#include "plugin/HostThruSender.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiBytes.h"

namespace
{
    // The channel and note of a note message, or -1.
    int noteKey (const uint8_t* data, int size) noexcept
    {
        const int kind = data[0] & 0xF0;
        return size == 3 && (kind == 0x80 || kind == 0x90) ? (data[0] & 0x0F) * 128 + data[1] : -1;
    }
}

void HostThruSender::beginBlock (const MIDI_PORTS_Control& ports) noexcept
{
    leaveFree = ports.sendRoom() / 2;
}

bool HostThruSender::send (MIDI_PORTS_Control& ports, const uint8_t* data, int size, int samplePosition,
                           int delayMs, double sampleRate, double nowMs) noexcept
{
    if (ports.sendBytesDelayed (data, size, samplePosition, delayMs, sampleRate, nowMs, leaveFree))
    {
        sent (data, size);
        return true;
    }
    // Past the block's share only the end of a note still sounding goes. The thru filter passes no
    // other message that ends a sound.
    const int key = noteKey (data, size);
    if (key < 0 || ! MidiBytes::endsSound (data, size) || sounding[(size_t) key] == 0
        || ! ports.sendBytesDelayed (data, size, samplePosition, delayMs, sampleRate, nowMs))
        return false;
    sent (data, size);
    return true;
}

void HostThruSender::sent (const uint8_t* data, int size) noexcept
{
    if (const int key = noteKey (data, size); key >= 0)
        sounding[(size_t) key] = MidiBytes::endsSound (data, size) ? 0 : 1;
}
