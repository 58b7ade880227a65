#pragma once

#include <cstdint>

// Told of each event of the program page's object list, in order.
class PrgSelListener
{
public:
    virtual ~PrgSelListener() = default;
    virtual void prgSelChanged (int64_t event) = 0;
};
