#pragma once

// A receiver of the controller's cable messages (message id, value, extra).
class stateCable
{
public:
    virtual ~stateCable() = default;
    virtual int cableMessage (int messageId, int value, int extra) = 0;
};
