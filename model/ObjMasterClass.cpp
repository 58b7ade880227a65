/*
 * Stores the four master parts as received blocks, each replaced whole under the guard, and reads
 * two values at fixed offsets in them.
 */
#include "model/ObjMasterClass.h"

ObjMasterClass::ObjMasterClass()
{
    // Parts start as initialPartSize zero bytes, so reads before any receive give 0.
    for (auto& p : parts)
        p.assign ((size_t) initialPartSize, 0);
}

ObjMasterClass::~ObjMasterClass() = default;

int ObjMasterClass::partForMessagePart (int messagePart) noexcept
{
    switch (messagePart)
    {
        case 0: return 3;
        case 1: return 2;
        case 2: return 1;
        case 3: return 4;
        default: return 0;
    }
}

void ObjMasterClass::setPart (int n, ByteView block)
{
    if (n < 1 || n > numParts)
        return;
    {
        const juce::ScopedLock sl (guard);
        parts[(size_t) (n - 1)].assign (block.data, block.data + block.size);
    }
    // The lock is released before notifying; changeCode is set first, so a listener reads the part
    // just stored.
    changeCode = n;
    sendChangeMessage();
}

int ObjMasterClass::getChannelProgram (int channelIndex) const
{
    if (channelIndex < 0 || channelIndex > 15)
        return 0;
    const juce::ScopedLock sl (guard);
    // Example: channel index 2 reads bytes 18 and 19.
    return ByteView (parts[3]).u16 (recordSize * channelIndex + 2);
}

int ObjMasterClass::getHundredthsValue() const
{
    const juce::ScopedLock sl (guard);
    return ByteView (parts[2]).u16 (23) / 100;
}

std::vector<uint8_t> ObjMasterClass::getPart (int n) const
{
    if (n < 1 || n > numParts)
        return {};
    const juce::ScopedLock sl (guard);
    return parts[(size_t) (n - 1)];
}
