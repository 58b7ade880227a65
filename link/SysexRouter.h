#pragma once

#include <cstddef>
#include <cstdint>

// Where one complete system-exclusive message from the keyboard goes. The decision only: the
// controller carries it out.
class SysexRouter
{
public:
    enum class Route
    {
        drop,            // neither an identity reply nor in our frame
        identityReply,   // answer to the universal identity request
        objectMessage,   // framed: to the object-message dispatch
        statusReply      // framed transfer status (5A, 5B) while a transfer is routed: to the transfer record
    };

    static constexpr uint8_t commandStatus = 0x5A;
    static constexpr uint8_t commandTransferStatus = 0x5B;
    static constexpr uint8_t commandMaster = 0x04;
    static constexpr uint8_t masterProgramsPart = 3;

    // message: F0 first, as gathered. While a transfer is routed only status replies are taken out of
    // the normal path: any other report of the keyboard still reaches the object model, and never
    // stands in the transfer record where the engine waits for its reply.
    static Route route (const uint8_t* message, size_t size, bool transferRouting) noexcept;

    // For a framed message in receive form (without F0): a master reply for part number 3, which
    // carries the channels' program numbers, in the form the dispatch stores (a4 = 1, a payload
    // byte or more, not transfer traffic).
    static bool isStoredMasterProgramsReply (const uint8_t* message, size_t size) noexcept;
};
