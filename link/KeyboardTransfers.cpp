#include "link/KeyboardTransfers.h"

KeyboardTransfers::KeyboardTransfers (RV8Class& m, Sender s, Activity a)
    : model (m), send (std::move (s)), activity (std::move (a))
{
}

BulkReceiveEngine::Link KeyboardTransfers::receiveLink (MillisecondClock& clock)
{
    return { record, routing, model, send, activity, clock };
}
