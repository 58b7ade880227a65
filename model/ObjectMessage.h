#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Object messages: the system-exclusive messages that carry objects between the plug-in and the
// keyboard, and the 7-bit packing of their payloads.
//
// Build form: bytes 0..3 are placeholders and bytes 4.. are the wire bytes from the command on
// (command, id high, id low, a1..a4, payload, F7). toWire() puts one byte in front and writes the
// frame header F0 07 46 01 <device> over the first five. Receive form (the dispatcher's input) is
// the wire message without its leading F0.
namespace ObjectMessage
{
    enum Command : uint8_t
    {
        programEdit   = 2,
        masterPart    = 4,
        objectInfo    = 5,
        multiPart     = 11,
        objectPrepare = 12,
        objectDump    = 13,
        transfer      = 0x5A,
        transferStatus = 0x5B,
    };

    // a1 that addresses a stored object of the keyboard's memory by its id.
    constexpr uint8_t storedObject = 32;
    constexpr uint8_t storeWithNameArg = 0x11;

    constexpr uint8_t manufacturerId = 0x07, familyCode = 0x46, memberCode = 0x01;

    // Packs 8-bit bytes into 7-bit data bytes (one bit stream, least significant bit first) and
    // appends F7. n bytes give 8 * (n / 7) + (n % 7 ? n % 7 + 1 : 0) bytes plus the F7.
    juce::MemoryBlock pack8To7 (const void* data, size_t size);
    inline juce::MemoryBlock pack8To7 (const juce::MemoryBlock& block) { return pack8To7 (block.getData(), block.getSize()); }

    // The inverse: drops a final F7, unpacks every group of 8 (a tail of m bytes gives m - 1). Only the
    // low 7 bits of each byte count, so a stray byte of 128 or more cannot spill into its neighbours.
    juce::MemoryBlock decodeSysexPayload (const void* data, size_t size);
    inline juce::MemoryBlock decodeSysexPayload (const juce::MemoryBlock& block) { return decodeSysexPayload (block.getData(), block.getSize()); }

    // The 12-byte request template 00 00 00 00 cmd idHigh idLow a1 a2 a3 00 F7. Every id and argument
    // is cut to 7 bits per byte, so nothing of 128 or more reaches the wire.
    juce::MemoryBlock buildObjectRequest (int id, int command, int a1, int a2, int a3);

    juce::MemoryBlock buildMultiRequest();
    juce::MemoryBlock buildProgramEditRequest (int channel);
    juce::MemoryBlock buildObjectPrepareRequest (int id);    // empty for id 0
    juce::MemoryBlock buildObjectDumpRequest (int id);
    juce::MemoryBlock buildObjectDumpRequestArgs (int a1, int a3);
    juce::MemoryBlock buildObjectInfoRequest (int id);

    // Object write: F0 07 00 00 02 00 00 a1 a2 00 a4, then the packed payload ending in F7.
    juce::MemoryBlock buildObjectWriteFrame (int a1, int a2, int a4, const juce::MemoryBlock& data);

    // Store-with-name (build form, 30 bytes): 00 00 00 00 cmd id>>7 id&7F a1 00 00 11, the 18-byte
    // name block of encodeObjectName, F7.
    juce::MemoryBlock buildStoreWithName (int command, int id, int a1, const juce::String& name);

    // The wire message of a build-form block: one byte longer, starting F0 07 46 01 <device>.
    juce::MemoryBlock toWire (const juce::MemoryBlock& buildForm, uint8_t deviceId = 0);

    // count bytes from start; the part of the range that lies outside the block is left out.
    juce::MemoryBlock copyBlockRange (const juce::MemoryBlock& block, int start, int count);
    void copyBlockRange (const juce::MemoryBlock& block, int start, int count, juce::MemoryBlock& dest);
    // The bytes from start to the end; empty when start is at or past the end.
    juce::MemoryBlock sliceFrom (const juce::MemoryBlock& block, int start);
}
