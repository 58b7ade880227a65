#include "plugin/HostEventFilter.h"

#include <algorithm>
#include <climits>

int HostEventFilter::storedLength (const uint8_t* data, int64_t size) noexcept
{
    if (data == nullptr || size <= 0)
        return 0;
    const uint8_t status = data[0];
    const auto limit = [size] (int64_t n) { return (int) std::min<int64_t> (std::min<int64_t> (n, size), INT32_MAX); };

    if (status == 0xF0 || status == 0xF7)
    {
        // Up to and with the first F7 after the first byte, else everything.
        for (int64_t i = 1; i < size && i < INT32_MAX; ++i)
            if (data[i] == 0xF7)
                return (int) (i + 1);
        return limit (size);
    }

    if (status == 0xFF)
    {
        // A meta event, as the framework reads one: a variable-length size of up to four bytes straight
        // after FF, then that many bytes; a size without its last byte counts as none.
        if (size == 1)
            return 1;
        int64_t value = 0;
        int used = 0;
        for (int64_t i = 1; i < size && i <= 4; ++i)
        {
            value = (value << 7) | (data[i] & 0x7F);
            if ((data[i] & 0x80) == 0)
            {
                used = (int) i;
                break;
            }
        }
        if (used == 0)
            value = 0;
        return limit (value + 2 + used);
    }

    if (status < 0x80)
        return 0;

    int length = 1;
    switch (status & 0xF0)
    {
        case 0xC0: case 0xD0: length = 2; break;
        case 0xF0:
            length = (status == 0xF1 || status == 0xF3) ? 2 : status == 0xF2 ? 3 : 1;
            break;
        default: length = 3; break;
    }
    return limit (length);
}

int HostEventFilter::keptLength (const VstEvent* event) noexcept
{
    if (event == nullptr)
        return 0;
    if (event->type == kVstMidiType)
        return storedLength (reinterpret_cast<const uint8_t*> (reinterpret_cast<const VstMidiEvent*> (event)->midiData), 4);
    if (event->type != kVstSysExType)
        return 0;

    const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*> (event);
    // The framework reads the dump from its first byte, even when it claims no bytes.
    if (sysex->sysexDump == nullptr || sysex->dumpBytes <= 0)
        return -1;
    // The framework takes the size as an int.
    const int size = (int) sysex->dumpBytes;
    if (size <= 0)
        return -1;
    // Past largestCarried bytes the event is too long wherever its end is.
    const int length = storedLength (reinterpret_cast<const uint8_t*> (sysex->sysexDump), std::min (size, largestCarried + 1));
    return length <= largestCarried ? length : -1;
}

void HostEventFilter::take (const VstEvents* events, HostEventInbox& inbox) noexcept
{
    if (events == nullptr)
        return;
    for (int i = 0; i < events->numEvents; ++i)
    {
        const auto* e = events->events[i];
        const int length = keptLength (e);
        if (length < 0)
            inbox.countDropped (1);
        else if (length > 0)
            inbox.add (e->deltaFrames, e->type == kVstMidiType
                                           ? reinterpret_cast<const uint8_t*> (reinterpret_cast<const VstMidiEvent*> (e)->midiData)
                                           : reinterpret_cast<const uint8_t*> (reinterpret_cast<const VstMidiSysexEvent*> (e)->sysexDump),
                       length);
    }
}
