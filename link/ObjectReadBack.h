#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

#include "link/FIFO_Class.h"

// The read-back that follows writing a program or a multi to the keyboard, without a window:
// while it watches, keyboard traffic is routed to the transfer record; when the record reports the
// end of the transfer, routing stops and onArrived runs (on the message thread). It acts on the
// record's count of ended transfers, so an end followed at once by a late reply is not missed.
class ObjectReadBack : private juce::ChangeListener
{
public:
    ObjectReadBack (FIFO_Class& record, std::atomic<bool>& transferRouting, std::function<void()> onArrived);
    ~ObjectReadBack() override;

    // Call after the object request has gone out.
    void begin();
    // Stops at once (the user cancelled): routing off, nothing reported.
    void cancel();
    bool isWatching() const noexcept  { return watching; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void stop();

    FIFO_Class& record;
    std::atomic<bool>& routing;
    std::function<void()> arrived;
    uint32_t endsSeen = 0;
    bool watching = false;
};
