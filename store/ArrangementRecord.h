#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// One arrangement: what the 16 channels play and the global settings that go with it, under a
// 24-character name, as the 300 bytes that host projects, state files and arrangement files carry.
// Bytes 67..299 are not interpreted here; they travel unchanged from record to record.
class ArrangementRecord
{
public:
    static constexpr int size = 300;
    static constexpr int nameLength = 24;
    static constexpr int numChannels = 16;
    static constexpr int numDefaults = 64;

    using Bytes = std::array<uint8_t, (size_t) size>;

    // One value field: where it sits, how wide it is (big-endian), which parameter it mirrors and
    // that parameter's range.
    struct Field
    {
        int offset;
        int width;
        int parameterIndex;
        int minimum;
        int maximum;
    };

    static constexpr int numFields = numChannels + 8;
    static const std::array<Field, numFields>& fields();

    static constexpr int playingModeIndex = 2305;

    ArrangementRecord() noexcept { bytes.fill (0); }
    explicit ArrangementRecord (const Bytes& b) noexcept : bytes (b) {}

    // The first `size` bytes at data (the caller guarantees they are there).
    static ArrangementRecord fromData (const void* data) noexcept;

    // The built-in record of a bank slot: slots 0..2 hold the three built-in presets, the rest the
    // empty record.
    static ArrangementRecord makeDefault (int index);

    const uint8_t* data() const noexcept            { return bytes.data(); }
    uint8_t* data() noexcept                        { return bytes.data(); }
    const Bytes& getBytes() const noexcept          { return bytes; }

    // The 24 name characters; bytes below 32 read as blanks so that a control byte in a record from
    // elsewhere cannot cut or shorten the name.
    juce::String getName() const;

    // Character codes 20..159 are kept, anything else becomes a space; padded with spaces.
    void setName (const juce::String& name);

    // The field as stored, and as applied to its parameter (brought into the parameter's range; a
    // playing mode other than 1 or 2 counts as 1).
    int getStoredValue (const Field& f) const noexcept;
    int getValueInRange (const Field& f) const noexcept;

    // Writes the value's low byte(s): a 16-bit field as value / 256 and value mod 256.
    void setValue (const Field& f, int value) noexcept;

    bool operator== (const ArrangementRecord& other) const noexcept { return bytes == other.bytes; }
    bool operator!= (const ArrangementRecord& other) const noexcept { return bytes != other.bytes; }

private:
    Bytes bytes;
};
