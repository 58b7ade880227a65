/*
 * Holds the one transfer record and its routing flag, and passes them with the model and callbacks
 * to receive engines through receiveLink.
 */
#include "link/KeyboardTransfers.h"

KeyboardTransfers::KeyboardTransfers (RV8Class& m, Sender s, Activity a, Removed r, BankSaver b)
    : model (m), send (std::move (s)), activity (std::move (a)), removed (std::move (r)), saveBank (std::move (b))
{
}

BulkReceiveEngine::Link KeyboardTransfers::receiveLink (MillisecondClock& clock)
{
    return { record, routing, model, send, activity, clock, removed, saveBank };
}
