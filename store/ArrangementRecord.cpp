/*
 * Lays out the value fields of the 300-byte record and builds the built-in records, over which the
 * name and value accessors read and write bytes. makeFields runs once, through fields(), and gives
 * 16 two-byte channel program fields followed by eight global fields at 56..66, each with its
 * parameter's range. makeDefault and the value accessors reach the bytes only through these Field
 * entries.
 */
#include "store/ArrangementRecord.h"
#include "model/ParameterTable.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace
{
    using Field = ArrangementRecord::Field;

    std::array<Field, ArrangementRecord::numFields> makeFields()
    {
        std::array<Field, ArrangementRecord::numFields> f {};
        // Each field's range is its parameter's, as the parameter table defines it.
        auto field = [] (int offset, int width, int parameterIndex)
        {
            const auto range = ParameterTable::rangeOf (parameterIndex);
            return Field { offset, width, parameterIndex, range.minimum, range.maximum };
        };
        // Channel n's program sits big-endian at 24 + 2n: channel 0 at 24..25, channel 15 at
        // 54..55, so the globals begin at 56.
        for (int n = 0; n < ArrangementRecord::numChannels; ++n)
            f[(size_t) n] = field (24 + 2 * n, 2, ParameterTable::rowIndex (n, ParameterTable::rowProgram));

        // Then the global entries from the current multi on, in table order: where each sits and how wide.
        struct Global { int offset, width, parameterIndex; };
        constexpr Global globals[] = {
            { 56, 2, ParameterTable::currentMulti },
            { 58, 1, ParameterTable::playingMode },
            { 59, 2, ParameterTable::aux1Override },
            { 61, 1, ParameterTable::aux1OverrideOn },
            { 62, 1, ParameterTable::aux1OverrideMod },
            { 63, 2, ParameterTable::aux2Override },
            { 65, 1, ParameterTable::aux2OverrideOn },
            { 66, 1, ParameterTable::aux2OverrideMod },
        };
        // Compilation fails if a global is added or dropped without numFields following, so every
        // slot of f is written.
        static_assert (ArrangementRecord::numChannels + (int) std::size (globals) == ArrangementRecord::numFields);
        int i = ArrangementRecord::numChannels;
        for (const auto& g : globals)
            f[(size_t) i++] = field (g.offset, g.width, g.parameterIndex);
        return f;
    }

    using Pair = std::pair<int, uint8_t>;

    // The built-in presets share everything after the channel programs.
    constexpr std::initializer_list<Pair> presetTail {
        { 57, 0x01 }, { 58, 0x01 },
        { 130, 127 }, { 133, 64 }, { 146, 2 }, { 149, 45 }, { 151, 49 }, { 271, 108 }, { 273, 101 },
        { 277, 109 }, { 278, 76 }, { 279, 248 }, { 280, 127 }, { 283, 225 }, { 284, 78 }, { 285, 70 },
        { 286, 142 }, { 288, 10 }, { 290, 144 }, { 291, 184 }, { 292, 186 }, { 293, 215 }, { 294, 66 },
        { 295, 1 }
    };

    // The empty record's bytes beyond its name and channel programs; every byte not listed stays
    // 0.
    constexpr std::initializer_list<Pair> emptyTail {
        { 63, 0x7F }, { 66, 0x40 },
        { 69, 64 }, { 78, 111 }, { 79, 34 }, { 80, 101 }, { 82, 31 }, { 84, 20 }, { 191, 127 },
        { 194, 64 }, { 207, 2 }, { 210, 45 }, { 212, 49 }
    };

    struct Preset
    {
        const char* name;
        std::array<int, ArrangementRecord::numChannels> programs;
    };

    // Indexed by makeDefault's slot (0 EDM, 1 Hip Hop, 2 Rock); each list gives channels 0..15 in
    // order.
    const std::array<Preset, 3> presets {{
        { "EDM",     { 36, 54, 847, 821, 825, 145, 713, 92, 47, 869, 932, 943, 990, 409, 257, 573 } },
        { "Hip Hop", { 45, 858, 611, 608, 503, 286, 713, 820, 498, 869, 910, 23, 867, 105, 274, 931 } },
        { "Rock",    { 8, 54, 847, 821, 825, 145, 713, 92, 47, 869, 932, 943, 990, 409, 257, 573 } },
    }};
}

const std::array<ArrangementRecord::Field, ArrangementRecord::numFields>& ArrangementRecord::fields()
{
    // Built on the first call and shared after that; the ranges are taken from ParameterTable at
    // that moment.
    static const auto table = makeFields();
    return table;
}

ArrangementRecord ArrangementRecord::fromData (const void* source) noexcept
{
    ArrangementRecord r;
    std::memcpy (r.bytes.data(), source, (size_t) size);
    return r;
}

ArrangementRecord ArrangementRecord::makeDefault (int index)
{
    ArrangementRecord r;
    const auto& f = fields();

    // Any other slot, a negative one included, takes the empty record.
    if (index >= 0 && index < (int) presets.size())
    {
        const auto& p = presets[(size_t) index];
        // setName pads with spaces, so "EDM" leaves bytes 3..23 blank.
        r.setName (p.name);
        for (int n = 0; n < numChannels; ++n)
            r.setValue (f[(size_t) n], p.programs[(size_t) n]);
        // Bytes 57 and 58 give a current multi of 1 and a playing mode of 1; the other listed
        // bytes lie in the part this class does not interpret.
        for (auto [offset, value] : presetTail)
            r.bytes[(size_t) offset] = value;
        return r;
    }

    // The empty record is named with 24 dashes, and every channel plays program 1.
    std::fill_n (r.bytes.begin(), nameLength, (uint8_t) '-');
    for (int n = 0; n < numChannels; ++n)
        r.setValue (f[(size_t) n], 1);
    // Current multi and playing mode stay 0 here; getValueInRange reads that playing mode as 1.
    for (auto [offset, value] : emptyTail)
        r.bytes[(size_t) offset] = value;
    return r;
}

juce::String ArrangementRecord::getName() const
{
    juce::String name;
    // Each code below 256 needs at most two UTF-8 bytes, so 48 bytes hold the name without
    // growing.
    name.preallocateBytes (nameLength * 2);
    for (int i = 0; i < nameLength; ++i)
    {
        const auto c = bytes[(size_t) i];
        // Bytes 128..255 become the character of the same code; the result is always 24
        // characters, trailing blanks included.
        name += (juce::juce_wchar) (c < 32 ? ' ' : c);
    }
    return name;
}

void ArrangementRecord::setName (const juce::String& name)
{
    auto t = name.getCharPointer();
    for (int i = 0; i < nameLength; ++i)
    {
        // Past the end of the name, spaces pad to 24; characters beyond the 24th are dropped.
        const auto c = t.isEmpty() ? (juce::juce_wchar) ' ' : t.getAndAdvance();
        bytes[(size_t) i] = (c >= 20 && c <= 159) ? (uint8_t) c : (uint8_t) ' ';
    }
}

int ArrangementRecord::getStoredValue (const Field& f) const noexcept
{
    if (f.width == 2)
        return bytes[(size_t) f.offset] * 256 + bytes[(size_t) f.offset + 1];
    return bytes[(size_t) f.offset];
}

int ArrangementRecord::getValueInRange (const Field& f) const noexcept
{
    const int v = getStoredValue (f);
    if (f.parameterIndex == ParameterTable::playingMode)
        return (v == 1 || v == 2) ? v : 1;
    return std::clamp (v, f.minimum, f.maximum);
}

void ArrangementRecord::setValue (const Field& f, int value) noexcept
{
    if (f.width == 2)
    {
        // 847 is stored as 0x03, 0x4F; only the low 16 bits are kept, so -1 becomes 0xFF 0xFF and
        // reads back as 65535.
        bytes[(size_t) f.offset] = (uint8_t) ((value >> 8) & 0xFF);
        bytes[(size_t) f.offset + 1] = (uint8_t) (value & 0xFF);
    }
    else
    {
        // A one-byte field keeps value mod 256: 300 is stored as 44.
        bytes[(size_t) f.offset] = (uint8_t) (value & 0xFF);
    }
}
