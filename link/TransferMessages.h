#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The bulk transfer's messages: the two requests the plug-in sends and the status replies the
// keyboard answers with. Replies are read as the transfer record keeps them, without the leading F0;
// every position below is one less than on the wire. 14-bit numbers travel low seven bits first,
// 21-bit numbers as three 7-bit groups, low first.
namespace TransferMessages
{
    // Positions in a reply as the record keeps it.
    namespace At
    {
        constexpr size_t command = 4;        // 5A or 5B
        constexpr size_t subCode = 5;
        constexpr size_t typeCode = 7;       // 14 bits
        constexpr size_t objectId = 9;       // 14 bits
        constexpr size_t sizeOrOffset = 11;  // 21 bits: the object's size (info), the block's offset (data)
        constexpr size_t blockLength = 14;   // 21 bits, data replies
        constexpr size_t name = 15;          // 20 characters, info replies
        constexpr size_t packed = 17;        // data replies: packed bytes up to the fourth-last byte
    }
    constexpr size_t nameLength = 20;
    // A data reply ends with two bytes that are not read and the closing F7.
    constexpr size_t dataTrailer = 3;
    constexpr int maxBlockLength = 2048;

    constexpr uint8_t statusCommand = 0x5A, transferStatusCommand = 0x5B;
    enum SubCode : int { dataBlock = 1, acknowledge = 2, refusal = 3, objectInfo = 5 };

    struct Reply
    {
        int subCode = 0;
        bool hasObject = false;             // type code and id present (a bare refusal has neither)
        int typeCode = 0, objectId = 0;
        int sizeOrOffset = 0, blockLength = 0;
        std::vector<uint8_t> nameBlock;     // info: the 20 name characters, blanks for unprintable bytes
        std::vector<uint8_t> data;          // data: the unpacked block
    };

    // A status reply, or nothing for any other message and for a reply too short to hold what its
    // sub-code carries (a truncated data or info reply is not a reply).
    std::optional<Reply> parse (const uint8_t* reply, size_t size);

    // Build form (one byte shorter than the wire message; the port writes the frame header).
    std::vector<uint8_t> objectInfoRequest (int typeCode, int objectId);
    std::vector<uint8_t> transferRequest (int typeCode, int objectId, int offset, int length);
}
