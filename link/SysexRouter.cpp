/*
 * Sorts one gathered system-exclusive message by its bytes: identity replies first, then framed
 * messages, with transfer status split off only while a transfer is routed.
 */
#include "link/SysexRouter.h"
#include "link/KeyboardIdentity.h"
#include "link/SysexFrame.h"

SysexRouter::Route SysexRouter::route (const uint8_t* m, size_t n, bool transferRouting) noexcept
{
    if (m == nullptr || n < 3)
        return Route::drop;

    if (KeyboardIdentity::isIdentityReply (m, n))
        return Route::identityReply;

    if (! SysexFrame::hasHeader (m, n))
        return Route::drop;

    // Index 5 is the first payload byte after the five-byte header, where the command sits.
    const bool isStatus = n > 5 && (m[5] == commandStatus || m[5] == commandTransferStatus);
    return transferRouting && isStatus ? Route::statusReply : Route::objectMessage;
}

bool SysexRouter::isStoredMasterProgramsReply (const uint8_t* m, size_t n) noexcept
{
    // Receive form: 4 command, 7 a1, 8 a2, 10 a4, 11.. payload.
    return m != nullptr && n >= 13 && m[4] == commandMaster && m[8] == masterProgramsPart
        && m[10] == 1 && m[7] != 32;
}
