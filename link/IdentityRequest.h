#pragma once

#include <array>
#include <cstdint>

// The universal identity request, which every keyboard of the maker answers with its family and
// member codes.
namespace IdentityRequest
{
    constexpr std::array<uint8_t, 6> bytes { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
}
