#include "link/KeyboardTransfers.h"

KeyboardTransfers::KeyboardTransfers (RV8Class& m, Sender s, Activity a, Removed r)
    : model (m), send (std::move (s)), activity (std::move (a)), removed (std::move (r))
{
}

BulkReceiveEngine::Link KeyboardTransfers::receiveLink (MillisecondClock& clock)
{
    return { record, routing, model, send, activity, clock, removed };
}
