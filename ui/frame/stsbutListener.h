#pragma once

class StsBut;

// Told at once when a push button is pressed, with the button's identifier.
class stsbutListener
{
public:
    virtual ~stsbutListener() = default;
    virtual void stsbutClicked (StsBut* source, int buttonId) = 0;
};
