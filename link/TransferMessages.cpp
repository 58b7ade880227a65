/*
 * Reads the keyboard's status replies into a Reply and builds the two request messages, all in the
 * record form without the leading F0. parse accepts either status command, then reads only the
 * fields its sub-code carries. Data replies have their packed run unpacked by ObjectMessage, info
 * replies get a 20-character name, and refusals get an optional type and id. The anonymous helpers
 * split and join numbers as 7-bit groups, low group first.
 */
#include "link/TransferMessages.h"
#include "model/ObjectMessage.h"

namespace TransferMessages
{
    namespace
    {
        // The top bit of each byte is masked off; bytes 0x05, 0x02 give 5 + 2 * 128 = 261.
        int read14 (const uint8_t* m, size_t at)  { return (m[at] & 0x7F) + 128 * (m[at + 1] & 0x7F); }
        // The third group weighs 16384, so bytes 0, 0, 1 give 16384.
        int read21 (const uint8_t* m, size_t at)  { return read14 (m, at) + 16384 * (m[at + 2] & 0x7F); }

        // Only the low 14 bits survive: 16384 is written as 0, 0.
        void put14 (std::vector<uint8_t>& v, int n)
        {
            v.push_back ((uint8_t) (n & 0x7F));
            v.push_back ((uint8_t) ((n >> 7) & 0x7F));
        }

        void put21 (std::vector<uint8_t>& v, int n)
        {
            put14 (v, n);
            v.push_back ((uint8_t) ((n >> 14) & 0x7F));
        }
    }

    std::optional<Reply> parse (const uint8_t* m, size_t n)
    {
        // A message that ends before the sub-code byte, or carries any other command, is no status
        // reply.
        if (m == nullptr || n <= At::subCode || (m[At::command] != statusCommand && m[At::command] != transferStatusCommand))
            return std::nullopt;

        Reply r;
        r.subCode = m[At::subCode];
        const bool hasObject = n >= At::objectId + 2 + 1;   // both numbers and F7

        switch (r.subCode)
        {
            case dataBlock:
            {
                // A data reply needs at least 20 bytes; exactly 20 leaves an empty packed run.
                if (n < At::packed + dataTrailer)
                    return std::nullopt;
                r.hasObject = true;
                r.typeCode = read14 (m, At::typeCode);
                r.objectId = read14 (m, At::objectId);
                r.sizeOrOffset = read21 (m, At::sizeOrOffset);
                r.blockLength = read21 (m, At::blockLength);
                // With n = 30 the packed run is 30 - 3 - 17 = 10 bytes.
                const size_t packedSize = n - dataTrailer - At::packed;
                // The decoder drops a closing F7; a packed run never holds one, so hand it the run alone.
                const auto unpacked = ObjectMessage::decodeSysexPayload (m + At::packed, packedSize);
                const auto* bytes = static_cast<const uint8_t*> (unpacked.getData());
                r.data.assign (bytes, bytes + unpacked.getSize());
                return r;
            }

            case objectInfo:
            {
                // The name at 15 may be cut short; an info reply needs only its size number and
                // one byte more.
                if (n < At::sizeOrOffset + 3 + 1)
                    return std::nullopt;
                r.hasObject = true;
                r.typeCode = read14 (m, At::typeCode);
                r.objectId = read14 (m, At::objectId);
                r.sizeOrOffset = read21 (m, At::sizeOrOffset);
                // As far as the message reaches before its F7; anything unprintable reads as a blank.
                for (size_t i = 0; i < nameLength; ++i)
                {
                    const size_t at = At::name + i;
                    // The last byte is taken as the F7 and never read as a character: with n = 25,
                    // positions 15..23 give nine characters and the other eleven are blanks.
                    const uint8_t c = at + 1 < n ? m[at] : (uint8_t) ' ';
                    r.nameBlock.push_back (c < 20 || c > 127 ? (uint8_t) ' ' : c);
                }
                return r;
            }

            case refusal:
                // A refusal shorter than 12 bytes keeps hasObject false and type and id at 0.
                r.hasObject = hasObject;
                if (hasObject)
                {
                    r.typeCode = read14 (m, At::typeCode);
                    r.objectId = read14 (m, At::objectId);
                }
                return r;

            // Acknowledgements and unknown sub-codes carry only their sub-code.
            default:
                return r;
        }
    }

    std::vector<uint8_t> objectInfoRequest (int typeCode, int objectId)
    {
        // Type lands at 7 and id at 9, as in a reply, and F7 closes the 12-byte message at 11.
        std::vector<uint8_t> v { 0, 0, 0, 0, statusCommand, 0x20, 0x00 };
        put14 (v, typeCode);
        put14 (v, objectId);
        v.push_back (0xF7);
        return v;
    }

    std::vector<uint8_t> transferRequest (int typeCode, int objectId, int offset, int length)
    {
        // Offset lands at 11 and length at 14, and F7 closes the 18-byte message at 17.
        std::vector<uint8_t> v { 0, 0, 0, 0, statusCommand, 0x00, 0x00 };
        put14 (v, typeCode);
        put14 (v, objectId);
        put21 (v, offset);
        put21 (v, length);
        v.push_back (0xF7);
        return v;
    }
}
