#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Some addressed edits carry a value that depends on the channel's program image: a bit set into a
// flag byte, a half of a packed byte, or a value taken from the master settings. This works the
// value out (changing the image where the edit demands) before the address sequence is sent.
class EditValueResolver
{
public:
    struct Address
    {
        int a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
    };

    // selector 0 means the value is sent as given. image: the channel's program edit image, changed in
    // place; a byte the image does not hold is neither changed nor read (the result is then 0).
    // masterPart3: the master's third part, for the tempo-like value at bytes 23-24.
    static int resolve (int selector, const Address& address, int value,
                        std::vector<uint8_t>& image, const std::vector<uint8_t>& masterPart3);
};
