#pragma once

// Told on the message thread, by the controller's watcher timer, when events were posted since it
// last looked (one call for any number of them). The controller's lock is held across the call, so
// an implementation only schedules the work that takes the events.
class stateListener
{
public:
    virtual ~stateListener() = default;
    virtual void stateChanged() = 0;
};
