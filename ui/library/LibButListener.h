#pragma once

class LibBut;

// Told of every press of a library manager button, with the button's id.
class LibButListener
{
public:
    virtual ~LibButListener() = default;
    virtual void libButClicked (LibBut* source, int buttonId) = 0;
};
