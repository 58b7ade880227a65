/*
 * Builds the outgoing object messages and converts their payloads between 8-bit data and 7-bit
 * system-exclusive bytes. Requests start as 12-byte build-form templates whose fields are cut to 7
 * bits. Write and store messages append a packed payload or a name block. toWire then moves a
 * build-form block one byte to the right and writes the frame header over its first five bytes.
 * pack8To7 and decodeSysexPayload are inverses over whole payloads. The range helpers clamp every
 * start and count to the block instead of failing.
 */
#include "model/ObjectMessage.h"
#include "model/ObjectBankStore.h"

namespace ObjectMessage
{
    namespace
    {
        constexpr uint8_t endOfExclusive = 0xF7;

        // Worked split: id 300 gives idHigh 2 and low7 44, since 2 * 128 + 44 = 300; ids of 16384
        // or more lose their upper bits.
        uint8_t low7 (int v)  { return (uint8_t) (v & 0x7F); }
        uint8_t idHigh (int id) { return (uint8_t) ((id >> 7) & 0x7F); }
    }

    juce::MemoryBlock pack8To7 (const void* data, size_t size)
    {
        const auto* in = static_cast<const uint8_t*> (data);
        const size_t full = size / 7, rest = size % 7;
        // Example: 10 input bytes are one full group and a rest of 3, giving 8 + 4 + 1 = 13 bytes
        // with the F7.
        juce::MemoryBlock out (full * 8 + (rest > 0 ? rest + 1 : 0) + 1);
        auto* o = static_cast<uint8_t*> (out.getData());

        // Output byte k of a group holds the top k bits of input k - 1 and the low 7 - k bits of input k.
        auto packGroup = [&] (const uint8_t* x, size_t n)
        {
            *o++ = (uint8_t) (x[0] & 0x7F);
            // Each group of n inputs yields n + 1 outputs. Seven bytes of FF pack to eight bytes
            // of 7F, since every output takes seven bits of the stream.
            for (size_t k = 1; k < n; ++k)
                *o++ = (uint8_t) (((x[k] << k) & 0x7F) | (x[k - 1] >> (8 - k)));
            *o++ = (uint8_t) (x[n - 1] >> (8 - n));
        };

        for (size_t g = 0; g < full; ++g)
            packGroup (in + g * 7, 7);
        // A partial group of rest bytes goes through the same packing and gives rest + 1 bytes,
        // which matches the size reserved above.
        if (rest > 0)
            packGroup (in + full * 7, rest);
        *o = endOfExclusive;
        return out;
    }

    juce::MemoryBlock decodeSysexPayload (const void* data, size_t size)
    {
        const auto* in = static_cast<const uint8_t*> (data);
        // Only one trailing F7 is removed; it must not be counted as data when groups are
        // measured.
        if (size > 0 && in[size - 1] == endOfExclusive)
            --size;

        const size_t full = size / 8, tail = size % 8;
        // A tail of m bytes yields m - 1 outputs, and a single tail byte yields none. For example,
        // the 13 bytes packed from 10 inputs lose the F7, leaving 12 = one group plus a tail of 4,
        // which gives 7 + 3 = 10 bytes again.
        juce::MemoryBlock out (full * 7 + (tail > 1 ? tail - 1 : 0));
        auto* o = static_cast<uint8_t*> (out.getData());

        auto unpack = [&] (const uint8_t* p, size_t produce)
        {
            // Output k combines the bits of input k above bit k with the low bits of input k + 1
            // shifted up by 7 - k. Each call reads one byte beyond what it produces, which the
            // 7-of-8 and tail - 1 counts keep inside the input.
            for (size_t k = 0; k < produce; ++k)
                *o++ = (uint8_t) (((p[k] & 0x7F) >> k) | ((p[k + 1] & 0x7F) << (7 - k)));
        };

        for (size_t g = 0; g < full; ++g)
            unpack (in + g * 8, 7);
        if (tail > 1)
            unpack (in + full * 8, tail - 1);
        return out;
    }

    juce::MemoryBlock buildObjectRequest (int id, int command, int a1, int a2, int a3)
    {
        // Bytes 0..3 stay zero for toWire to overwrite; byte 10 is always 0 and byte 11 ends the
        // message.
        const uint8_t bytes[] = { 0, 0, 0, 0, low7 (command), idHigh (id), low7 (id),
                                  low7 (a1), low7 (a2), low7 (a3), 0, endOfExclusive };
        return { bytes, sizeof (bytes) };
    }

    juce::MemoryBlock buildMultiRequest()                     { return buildObjectRequest (0, multiPart, 0, 2, 0); }
    juce::MemoryBlock buildProgramEditRequest (int channel)   { return buildObjectRequest (0, programEdit, channel, 0, 0); }
    juce::MemoryBlock buildObjectDumpRequestArgs (int a1, int a3) { return buildObjectRequest (0, objectDump, a1, 0, a3); }

    juce::MemoryBlock buildObjectPrepareRequest (int id)
    {
        // A non-positive id gives an empty block, which carries no header for toWire to keep.
        return id > 0 ? buildObjectRequest (id, objectPrepare, storedObject, 2, 0) : juce::MemoryBlock();
    }

    juce::MemoryBlock buildObjectDumpRequest (int id)
    {
        // Both forms use a2 = 16; a1 is the stored-object argument 32 only for a positive id.
        return buildObjectRequest (id, objectDump, id > 0 ? storedObject : 0, 16, 0);
    }

    juce::MemoryBlock buildObjectInfoRequest (int id)
    {
        // Without a positive id the request uses a1 = 0 and a2 = 1 instead of addressing a stored
        // object.
        return id > 0 ? buildObjectRequest (id, objectInfo, storedObject, 0, 0)
                      : buildObjectRequest (0, objectInfo, 0, 1, 0);
    }

    juce::MemoryBlock buildObjectWriteFrame (int a1, int a2, int a4, const juce::MemoryBlock& data)
    {
        // This header already begins with F0, so it is not build form; passing the frame through
        // toWire would write the five-byte header over these bytes.
        const uint8_t header[] = { 0xF0, manufacturerId, 0, 0, programEdit, 0, 0, low7 (a1), low7 (a2), 0, low7 (a4) };
        juce::MemoryBlock frame (header, sizeof (header));
        const auto payload = pack8To7 (data);
        frame.append (payload.getData(), payload.getSize());
        return frame;
    }

    juce::MemoryBlock buildStoreWithName (int command, int id, int a1, const juce::String& name)
    {
        // The 11 header bytes plus the 18-byte name block and the F7 make the 30 bytes the header
        // file gives.
        const uint8_t header[] = { 0, 0, 0, 0, low7 (command), idHigh (id), low7 (id), low7 (a1), 0, 0, storeWithNameArg };
        juce::MemoryBlock message (header, sizeof (header));
        juce::MemoryBlock nameBlock;
        encodeObjectName (name, nameBlock);
        message.append (nameBlock.getData(), nameBlock.getSize());
        message.append (&endOfExclusive, 1);
        return message;
    }

    juce::MemoryBlock toWire (const juce::MemoryBlock& buildForm, uint8_t deviceId)
    {
        // A zero-filled block one byte longer; the build form is copied to offset 1, so build byte
        // 4 (the command) becomes wire byte 5. For a 12-byte request the result is 13 bytes.
        juce::MemoryBlock wire (buildForm.getSize() + 1, true);
        if (! buildForm.isEmpty())
            wire.copyFrom (buildForm.getData(), 1, buildForm.getSize());
        const uint8_t head[] = { 0xF0, manufacturerId, familyCode, memberCode, (uint8_t) (deviceId & 0x7F) };
        // The header covers wire bytes 0..4, replacing the shifted placeholders. jmin keeps the
        // write inside the block when the build form is shorter than four bytes; an empty build
        // form gives just F0.
        wire.copyFrom (head, 0, juce::jmin (sizeof (head), wire.getSize()));
        return wire;
    }

    juce::MemoryBlock copyBlockRange (const juce::MemoryBlock& block, int start, int count)
    {
        juce::MemoryBlock dest;
        copyBlockRange (block, start, count, dest);
        return dest;
    }

    void copyBlockRange (const juce::MemoryBlock& block, int start, int count, juce::MemoryBlock& dest)
    {
        // Works in 64 bits so that start + count cannot overflow int.
        const auto size = (int64_t) block.getSize();
        const auto from = juce::jlimit ((int64_t) 0, size, (int64_t) start);
        // A negative start still uses up count: with a 10-byte block, start -3 and count 5 give
        // bytes 0..1, and start 8 with count 5 gives bytes 8..9. A negative count copies nothing.
        const auto to = juce::jlimit (from, size, (int64_t) start + juce::jmax (0, count));
        dest.replaceAll (static_cast<const char*> (block.getData()) + from, (size_t) (to - from));
    }

    juce::MemoryBlock sliceFrom (const juce::MemoryBlock& block, int start)
    {
        // The count is what remains after max(0, start), capped at int's maximum. A start past the
        // end makes it negative, which copyBlockRange treats as 0 and so returns an empty block.
        return copyBlockRange (block, start, (int) juce::jmin ((int64_t) std::numeric_limits<int>::max(),
                                                               (int64_t) block.getSize() - juce::jmax (0, start)));
    }
}
