#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/FIFO_Class.h"
#include "link/roles/ReceiveTarget.h"
#include "link/roles/Transfers.h"

class RV8Class;

// The one object transfer with the keyboard: its record, and the flag that routes the keyboard's
// status replies to it while a transfer runs. Receive engines are built on it.
class KeyboardTransfers final : public Transfers,
                                public ReceiveTarget
{
public:
    using Sender = std::function<bool (const std::vector<uint8_t>&)>;
    using Activity = std::function<uint32_t()>;
    using Removed = std::function<void (int typeCode, int objectId)>;
    using BankSaver = std::function<bool (int typeCode)>;

    // send: a build-form message to the keyboard; activity: changes whenever the keyboard sends;
    // removed: a receive took an object's local copy away; saveBank: writes a kind's bank to its file
    // when a transfer has ended (false when that failed).
    KeyboardTransfers (RV8Class& model, Sender send, Activity activity, Removed removed, BankSaver saveBank);

    // The record of the one object transfer; the model's dispatch hands it the status replies.
    FIFO_Class& getRecord() noexcept                       { return record; }
    // Set while a transfer runs: the keyboard's status replies then go to the transfer record.
    std::atomic<bool>& getRoutingFlag() noexcept           { return routing; }
    bool isRouting() const noexcept                        { return routing.load(); }

    ReceiveTarget& getReceiveTarget() noexcept override    { return *this; }

private:
    BulkReceiveEngine::Link receiveLink (MillisecondClock& clock) override;

    RV8Class& model;
    Sender send;
    Activity activity;
    Removed removed;
    BankSaver saveBank;
    FIFO_Class record;
    std::atomic<bool> routing { false };
};
