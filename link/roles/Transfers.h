#pragma once

#include "link/BulkReceiveEngine.h"

// Object transfers from the keyboard, as the receive window runs them.
class Transfers
{
public:
    virtual ~Transfers() = default;

    // What a receive engine needs of the keyboard's link, timed by the clock.
    virtual BulkReceiveEngine::Link makeReceiveLink (MillisecondClock& clock) = 0;
};
