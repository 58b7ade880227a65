#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The keyboard's parameter messages, as bytes. Channels count 0..15 (below 0 is sent as 0, above 15
// as 15) and data bytes are masked to 7 bits.
class ParameterMessages
{
public:
    // ParameterAddressSequence: controllers 110..114 carry the address, 118/119 the value + 8192
    // as a 14-bit number, high half first; 21 bytes.
    static std::vector<uint8_t> buildAddressSequence (int channel, int a1, int a2, int a3, int a4, int a5, int value);

    // The address parts of a channel row entry that is sent as an address sequence; none for the
    // entries that never send (FX Alloc, AUX 1 Out, AUX 2 Out) and those that are not sequences.
    static std::optional<std::array<int, 5>> rowAddress (int rowEntry);

    // ChannelValueMessage payload: 20 ch hi lo.
    static juce::MemoryBlock channelValuePayload (int channel, int value);

    // GlobalValueMessage payload: 11 hi lo.
    static juce::MemoryBlock globalValuePayload (int value);

    // One three-byte controller message.
    static juce::MidiMessage controller (int channel, int controllerNumber, int value);

    static void addBytes (juce::MidiBuffer& buffer, const std::vector<uint8_t>& threeByteMessages);

    static int clampChannel (int channel) noexcept   { return juce::jlimit (0, 15, channel); }
};
