#include "link/KeyboardTransfers.h"

KeyboardTransfers::KeyboardTransfers (RV8Class& m, Sender s, Activity a, BankSaver b)
    : model (m), send (std::move (s)), activity (std::move (a)), saveBank (std::move (b))
{
}

BulkReceiveEngine::Link KeyboardTransfers::receiveLink (MillisecondClock& clock)
{
    return { record, routing, model, send, activity, clock, saveBank };
}
