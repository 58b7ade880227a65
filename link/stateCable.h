#pragma once

// A receiver of cable messages (message id, value, extra). The processor registers itself with the
// controller as one, but nothing in the controller sends any: a message reaches a receiver only
// when something calls cableMessage on it directly.
class stateCable
{
public:
    virtual ~stateCable() = default;
    virtual int cableMessage (int messageId, int value, int extra) = 0;
};
