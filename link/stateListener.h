#pragma once

// Told after every event the controller posts; may be called from any thread, so an implementation
// only schedules work on the message thread.
class stateListener
{
public:
    virtual ~stateListener() = default;
    virtual void stateChanged() = 0;
};
