/*
 * Routes one receive-form object message by its command byte. A status reply goes to the handler
 * unchanged, and a transfer status is dropped. Any other message must be at least 13 bytes long,
 * carry a4 = 1 and not carry a1 = 32; only then are program-edit, master and multi parts unpacked
 * and handed to their objects. Payloads are unpacked from a fixed offset through the end, F7
 * included.
 */
#include "model/ObjectMessageDispatch.h"
#include "model/ObjectMessage.h"

namespace
{
    // Receive-form positions (the message without its leading F0).
    constexpr size_t posCommand = 4, posA1 = 7, posA2 = 8, posA3 = 9, posA4 = 10;
    // With 13 or more bytes, the argument positions up to a4 (10) and at least two bytes from
    // payload offset 11 exist.
    constexpr size_t minStoredReply = 13;
    // The same value as ObjectMessage::storedObject; messages carrying it in a1 are not stored by
    // this dispatcher.
    constexpr uint8_t transferTraffic = 32;
    // The multi name part carries 20 raw bytes at 11..30, and its packed payload starts at 31.
    constexpr size_t multiNameStart = 11, multiNameEnd = 31;

    // The payload from position `from` to the end, final F7 included, unpacked.
    juce::MemoryBlock decodeFrom (const uint8_t* m, size_t n, size_t from)
    {
        // An offset at or past the end gives an empty block instead of reading outside the
        // message.
        return from < n ? ObjectMessage::decodeSysexPayload (m + from, n - from) : juce::MemoryBlock {};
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
    // Too short to hold the command byte.
    if (m == nullptr || n <= posCommand)
        return;

    const uint8_t command = m[posCommand];
    // The status check comes before the length and a4 checks, so short status replies still reach
    // the handler.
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
            // A result of 0 means a2 names no master part. Any other result besides 1..3 is stored
            // as part 4.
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
    // a1 is an unsigned byte, so only the upper bound needs checking; channels without an edit
    // object are skipped.
    if (channel >= numChannels || edits[(size_t) channel] == nullptr)
        return;
    auto& edit = *edits[(size_t) channel];

    switch (m[posA2])
    {
        case 1:
            // The layer part is taken only at exactly 376 bytes, with its payload from offset 12
            // and a3 passed along.
            if (n == layerPartSize)
                edit.setLayerData (decodeFrom (m, n, 12), m[posA3]);
            break;
        case 2:
            // Part 2 only signals the edit object; its payload is not decoded here. Part 4 below
            // does the same with no size check.
            if (n == programPart2Size)
                edit.notifyPart2();
            break;
        case 4:
            edit.notifyPart4();
            break;
        case 6:
        {
            // Part 6 is accepted at any size and passed on as a byte vector.
            const auto data = decodeFrom (m, n, 11);
            const auto* bytes = static_cast<const uint8_t*> (data.getData());
            edit.setPart6Block (std::vector<uint8_t> (bytes, bytes + data.getSize()));
            break;
        }
        default:
            break;
    }
}

void ObjectMessageDispatch::handleMultiPart (const uint8_t* m, size_t n)
{
    switch (m[posA2])
    {
        case 0:
            // The name part needs exactly 84 bytes; common data needs 463, while zone data (a2 =
            // 2) is taken at any size with a3 passed along.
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
