#pragma once

#include "plugin/HostCallGate.h"
#include "testhost/VstTestHost.h"

// Whether a report reached the host inside one of its blocks, or outside them only once the host had
// gone without a block for longer than the plug-in waits for one. A loaded machine may hold a host's
// audio thread up that long, and what waits must then still reach the host: a host that goes on
// processing hears everything in its blocks.
inline bool inABlockWhileTheHostProcessed (const VstTestHost::AutomationRecord& r)
{
    return r.whileProcessing || r.msSinceBlock >= HostCallGate::stallMs;
}
