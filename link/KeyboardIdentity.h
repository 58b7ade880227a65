#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// Recognising the keyboard from its answer to the universal identity request, and the maker's
// model names by family and member codes.
class KeyboardIdentity
{
public:
    static constexpr const char* servedModelName = "ZENTROVA TZ5";
    static constexpr const char* unknownMemberName = "Connected - Device Unknown";

    // The family of the served model (also the family byte of our system-exclusive frame), and the
    // member code of the served model.
    static constexpr int servedFamily = 0x46;
    static constexpr int servedMember = 0x01;
    // Families keyed by their high byte group the maker's older models by member high byte.
    static constexpr int highByteFamily = 64;

    // Family and member codes, bytes 6 to 9 of the reply (low byte first); a byte past the end reads 0.
    struct Codes
    {
        int familyLow = 0, familyHigh = 0, memberLow = 0, memberHigh = 0;
    };

    // The outcome of a reply: the name to show (none: keep the one shown) and whether it is the model
    // this plug-in serves.
    struct Naming
    {
        std::optional<juce::String> name;
        bool deviceMatch = false;
    };

    // F0 7E <device> 06 02 ...: sub-IDs 06 (general information) and 02 (identity reply). Byte 4 tells
    // a reply from the request itself (06 01), which a loopback or thru path can bring back.
    static bool isIdentityReply (const uint8_t* bytes, size_t size) noexcept;

    static Codes readCodes (const uint8_t* bytes, size_t size) noexcept;
    static Naming nameFor (const Codes& codes);
};
