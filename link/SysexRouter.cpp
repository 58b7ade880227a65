#include "link/SysexRouter.h"
#include "link/KeyboardIdentity.h"

SysexRouter::Route SysexRouter::route (const uint8_t* m, size_t n, bool transferRouting) noexcept
{
    if (m == nullptr || n < 3)
        return Route::drop;

    if (KeyboardIdentity::isIdentityReply (m, n))
        return Route::identityReply;

    // Our frame: F0 07 46 01, the whole header checked (a message of another maker may share byte 2).
    if (n < 4 || m[0] != 0xF0 || m[1] != 0x07 || m[2] != 0x46 || m[3] != 0x01)
        return Route::drop;

    const bool isStatus = n > 5 && (m[5] == commandStatus || m[5] == commandTransferStatus);
    return transferRouting && isStatus ? Route::statusReply : Route::objectMessage;
}

bool SysexRouter::isStoredMasterProgramsReply (const uint8_t* m, size_t n) noexcept
{
    // Receive form: 4 command, 7 a1, 8 a2, 10 a4, 11.. payload.
    return m != nullptr && n >= 13 && m[4] == commandMaster && m[8] == masterProgramsPart
        && m[10] == 1 && m[7] != 32;
}
