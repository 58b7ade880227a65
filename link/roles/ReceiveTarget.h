#pragma once

#include "link/BulkReceiveEngine.h"

// Where a receive engine stores what it fetches from the keyboard. A window hands it to the engine
// and reaches nothing through it: the transfer record, the routing of the status replies and the
// object model it writes stay the engine's business.
class ReceiveTarget
{
public:
    virtual ~ReceiveTarget() = default;

private:
    friend class BulkReceiveEngine;
    // What an engine needs of the keyboard's link, timed by the clock.
    virtual BulkReceiveEngine::Link receiveLink (MillisecondClock& clock) = 0;
};
