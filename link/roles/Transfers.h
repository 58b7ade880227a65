#pragma once

class ReceiveTarget;

// Object transfers from the keyboard, as the receive window runs them.
class Transfers
{
public:
    virtual ~Transfers() = default;

    // What a receive engine is built on.
    virtual ReceiveTarget& getReceiveTarget() noexcept = 0;
};
