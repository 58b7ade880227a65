#include "link/KeyboardIdentity.h"

#include <array>

namespace
{
    struct ModelRow
    {
        int member;
        const char* name;
    };

    // Models grouped under family high byte 64, keyed by member high byte.
    constexpr std::array<ModelRow, 3> highByteModels { {
        { 0x01, "ZENTROVA SR2" },
        { 0x02, "ZENTROVA SR4" },
        { 0x03, "ZENTROVA SR4 PLUS" },
    } };

    // Models of the served family, keyed by member low byte.
    constexpr std::array<ModelRow, 3> servedFamilyModels { {
        { KeyboardIdentity::servedMember, KeyboardIdentity::servedModelName },
        { 0x02, "ZENTROVA TZ3" },
        { 0x03, "ZENTROVA TZ7" },
    } };

    template <size_t N>
    juce::String nameIn (const std::array<ModelRow, N>& rows, int member)
    {
        for (const auto& row : rows)
            if (row.member == member)
                return row.name;
        return KeyboardIdentity::unknownMemberName;
    }
}

bool KeyboardIdentity::isIdentityReply (const uint8_t* bytes, size_t size) noexcept
{
    return bytes != nullptr && size > 4 && bytes[1] == 0x7E && bytes[3] == 0x06 && bytes[4] == 0x02;
}

KeyboardIdentity::Codes KeyboardIdentity::readCodes (const uint8_t* bytes, size_t size) noexcept
{
    auto at = [bytes, size] (size_t i) -> int { return bytes != nullptr && i < size ? bytes[i] : 0; };
    return { at (6), at (7), at (8), at (9) };
}

KeyboardIdentity::Naming KeyboardIdentity::nameFor (const Codes& codes)
{
    Naming naming;

    if (codes.familyHigh == highByteFamily)
        naming.name = nameIn (highByteModels, codes.memberHigh);

    // The low-byte families are looked up last, so they win over the high-byte group.
    if (codes.familyLow == servedFamily)
    {
        naming.name = nameIn (servedFamilyModels, codes.memberLow);
        naming.deviceMatch = codes.memberLow == servedMember;
    }
    return naming;
}
