#include "model/ObjectMessageDispatch.h"

namespace
{
    // Receive-form positions (the message without its leading F0).
    constexpr size_t posCommand = 4, posA1 = 7, posA2 = 8, posA3 = 9, posA4 = 10;
    constexpr size_t minStoredReply = 13;
    constexpr uint8_t transferTraffic = 32;
    constexpr size_t multiNameStart = 11, multiNameEnd = 31;

    // Unpacks 7-bit payload bytes from position `from` to the end (a final F7 is dropped):
    // each group of 8 gives 7 bytes, a tail of m bytes gives m - 1.
    std::vector<uint8_t> decodeFrom (const uint8_t* m, size_t n, size_t from)
    {
        std::vector<uint8_t> out;
        if (from >= n)
            return out;
        size_t len = n - from;
        const uint8_t* p = m + from;
        if (p[len - 1] == 0xF7)
            --len;
        out.reserve (len * 7 / 8 + 1);
        for (size_t g = 0; g < len; g += 8)
        {
            const size_t count = std::min ((size_t) 8, len - g);
            for (size_t k = 0; k + 1 < count; ++k)
                out.push_back ((uint8_t) ((p[g + k] >> k) | (p[g + k + 1] << (7 - k))));
        }
        return out;
    }
}

ObjectMessageDispatch::ObjectMessageDispatch (std::array<ObjProgramEditClass*, numChannels> programEdits,
                                              ObjMultiClass& currentMulti, ObjMasterClass& masterObject,
                                              StatusReplyHandler statusReplies)
    : edits (programEdits), multi (currentMulti), master (masterObject), onStatusReply (std::move (statusReplies))
{
}

void ObjectMessageDispatch::handleObjectMessage (const uint8_t* m, size_t n)
{
    if (m == nullptr || n <= posCommand)
        return;

    const uint8_t command = m[posCommand];
    if (command == commandStatus)
    {
        if (onStatusReply)
            onStatusReply (m, n);
        return;
    }
    if (command == commandTransferStatus)
        return;
    if (n < minStoredReply || m[posA4] != 1 || m[posA1] == transferTraffic)
        return;

    switch (command)
    {
        case commandProgramEdit:
            handleProgramEditPart (m, n);
            break;

        case commandMaster:
            if (const int part = ObjMasterClass::partForMessagePart (m[posA2]); part != 0)
            {
                const auto data = decodeFrom (m, n, 11);
                switch (part)
                {
                    case 1: master.setPart1 (data); break;
                    case 2: master.setPart2 (data); break;
                    case 3: master.setPart3 (data); break;
                    default: master.setPart4 (data); break;
                }
            }
            break;

        case commandMulti:
            handleMultiPart (m, n);
            break;

        default:
            break;
    }
}

void ObjectMessageDispatch::handleProgramEditPart (const uint8_t* m, size_t n)
{
    const int channel = m[posA1];
    if (channel >= numChannels || edits[(size_t) channel] == nullptr)
        return;
    auto& edit = *edits[(size_t) channel];

    switch (m[posA2])
    {
        case 1:
            if (n == layerPartSize)
                edit.setLayerData (decodeFrom (m, n, 12), m[posA3]);
            break;
        case 2:
            if (n == programPart2Size)
                edit.notifyPart2();
            break;
        case 4:
            edit.notifyPart4();
            break;
        case 6:
            edit.setPart6Block (decodeFrom (m, n, 11));
            break;
        default:
            break;
    }
}

void ObjectMessageDispatch::handleMultiPart (const uint8_t* m, size_t n)
{
    switch (m[posA2])
    {
        case 0:
            if (n == multiNamePartSize)
                multi.setNameBlock (ByteView (m + multiNameStart, multiNameEnd - multiNameStart),
                                    decodeFrom (m, n, multiNameEnd));
            break;
        case 1:
            if (n == multiCommonPartSize)
                multi.setCommonBlock (decodeFrom (m, n, 11));
            break;
        case 2:
            multi.setZoneData (decodeFrom (m, n, 11), m[posA3]);
            break;
        default:
            break;
    }
}
