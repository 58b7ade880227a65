/*
 * Builds the keyboard's parameter messages as raw bytes: a seven-message controller sequence
 * carrying an address and a 14-bit value, the five address parts of a row entry that is sent that
 * way, the two system-exclusive payloads, and single controller messages, plus a helper that
 * copies three-byte groups into a MIDI buffer.
 */
#include "link/ParameterMessages.h"
#include "model/ParameterTable.h"

std::vector<uint8_t> ParameterMessages::buildAddressSequence (int channel, int a1, int a2, int a3, int a4, int a5, int value)
{
    const auto status = (uint8_t) (0xB0 | clampChannel (channel));
    // The value is offset by 8192 so that signed values become a non-negative 14-bit number: -100
    // gives 8092, sent as 63 on controller 118 and 28 on controller 119. Offsets outside 0..16383
    // lose bits to the 7-bit masks below.
    const int offset = value + 8192;
    const int parts[7][2] = { { 110, a1 }, { 111, a2 }, { 112, a3 }, { 113, a4 }, { 114, a5 },
                              { 118, offset / 128 }, { 119, offset % 128 } };
    std::vector<uint8_t> out;
    // Seven controller messages of three bytes each.
    out.reserve (21);
    for (const auto& p : parts)
    {
        out.push_back (status);
        out.push_back ((uint8_t) (p[0] & 0x7F));
        out.push_back ((uint8_t) (p[1] & 0x7F));
    }
    return out;
}

std::optional<std::array<int, 5>> ParameterMessages::rowAddress (int rowEntry)
{
    switch (rowEntry)
    {
        case ParameterTable::rowInsertChain:  return std::array<int, 5> { 1, 0, 5, 0, 1 };
        case ParameterTable::rowInsertOut:    return std::array<int, 5> { 1, 0, 5, 0, 0 };
        case ParameterTable::rowAux1Chain:    return std::array<int, 5> { 1, 0, 5, 1, 1 };
        case ParameterTable::rowAux1Level:    return std::array<int, 5> { 1, 0, 5, 0, 2 };
        case ParameterTable::rowAux2Chain:    return std::array<int, 5> { 1, 0, 5, 2, 1 };
        case ParameterTable::rowAux2Level:    return std::array<int, 5> { 1, 0, 5, 0, 3 };
        case ParameterTable::rowPan:          return std::array<int, 5> { 1, 0, 1, 0, 22 };
        case ParameterTable::rowLevel:        return std::array<int, 5> { 1, 0, 1, 0, 20 };
        default: return std::nullopt;
    }
}

juce::MemoryBlock ParameterMessages::channelValuePayload (int channel, int value)
{
    // The value is split into two 7-bit halves, high first: 300 gives 2 and 44.
    const uint8_t bytes[] = { 0x20, (uint8_t) clampChannel (channel),
                              (uint8_t) ((value / 128) & 0x7F), (uint8_t) ((value % 128) & 0x7F) };
    return { bytes, sizeof (bytes) };
}

juce::MemoryBlock ParameterMessages::globalValuePayload (int value)
{
    const uint8_t bytes[] = { 0x11, (uint8_t) ((value / 128) & 0x7F), (uint8_t) ((value % 128) & 0x7F) };
    return { bytes, sizeof (bytes) };
}

juce::MidiMessage ParameterMessages::controller (int channel, int controllerNumber, int value)
{
    return juce::MidiMessage ((uint8_t) (0xB0 | clampChannel (channel)),
                              (uint8_t) (controllerNumber & 0x7F), (uint8_t) (value & 0x7F));
}

void ParameterMessages::addBytes (juce::MidiBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    // Walks whole three-byte groups only, so one or two leftover bytes at the end are dropped;
    // every event is placed at sample position 0.
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        buffer.addEvent (juce::MidiMessage (bytes[i], bytes[i + 1], bytes[i + 2]), 0);
}
