#pragma once

#include "model/ParameterDescriptor.h"

#include <array>
#include <atomic>
#include <vector>

// The keyboard's parameters as the host sees them: one entry per host parameter index, kept as
// parallel arrays. The shape is built once before any other thread can look at it and never changes;
// only the current values move, and those are atomics because host threads, the MIDI input thread and
// the message thread all read and write them.
class ParameterTable
{
public:
    static constexpr int numChannels       = 16;
    static constexpr int entriesPerChannel = 16;
    static constexpr int firstController   = 256;
    static constexpr int firstGlobal       = 2304;
    static constexpr int numGlobals        = 10;
    static constexpr int numEntries        = firstGlobal + numGlobals;   // 2314

    // Row entries of a channel.
    static constexpr int rowInsertChain  = 0;
    static constexpr int rowInsertOut    = 1;
    static constexpr int rowFxAlloc      = 2;
    static constexpr int rowAux1Chain    = 3;
    static constexpr int rowAux1Level    = 4;
    static constexpr int rowAux1Out      = 5;
    static constexpr int rowAux2Chain    = 6;
    static constexpr int rowAux2Level    = 7;
    static constexpr int rowAux2Out      = 8;
    static constexpr int rowPan          = 9;
    static constexpr int rowLevel        = 10;
    static constexpr int rowProgram      = 11;
    static constexpr int rowSolo         = 12;
    static constexpr int rowMute         = 13;
    static constexpr int rowProgramHigh  = 14;
    static constexpr int rowProgramLow   = 15;

    // Global entries.
    static constexpr int currentMulti = 2304;
    static constexpr int playingMode  = 2305;
    static constexpr int multiHigh    = 2312;
    static constexpr int multiLow     = 2313;

    static constexpr int rowIndex (int channel, int entry) noexcept         { return channel * entriesPerChannel + entry; }
    static constexpr int controllerIndex (int channel, int cc) noexcept     { return firstController + channel * 128 + cc; }

    ParameterTable();

    // An entry's range by index, as the built table holds it, without a table (for the readers of
    // stored values); {0, 0} outside the table.
    struct Range { int minimum, maximum; };
    static Range rangeOf (int index) noexcept;

    // Appends the whole table and fills controlsIndexTable. Only the first call builds; the table
    // has one shape for the life of its owner.
    void build();

    int size() const noexcept                        { return (int) sendKinds.size(); }
    bool contains (int index) const noexcept         { return index >= 0 && index < size(); }

    // Field reads; an index outside the table reads 0 (an empty text for the name code).
    int indexInGroup (int index) const noexcept      { return read (indexesInGroup, index); }
    int sendKind (int index) const noexcept          { return read (sendKinds, index); }
    int address (int index) const noexcept           { return read (addresses, index); }
    int group (int index) const noexcept             { return read (groups, index); }
    int channel (int index) const noexcept           { return read (channels, index); }
    int minimum (int index) const noexcept           { return read (minimums, index); }
    int maximum (int index) const noexcept           { return read (maximums, index); }
    int displayCode (int index) const noexcept       { return read (displayCodes, index); }
    juce::String nameCode (int index) const;
    // A controller entry's name text comes from the channel's program (its assignment texts); it is
    // rewritten when a program is selected while host threads read names, hence the guard.
    void setNameText (int index, const juce::String& text);

    // Every value stored lies within its entry's minimum..maximum: a value from anywhere (a received
    // object's bytes, the keyboard, a stored arrangement, the host) beyond an end is clamped to that end.
    int value (int index) const noexcept;
    void setValue (int index, int raw) noexcept;          // outside the table: ignored
    int exchangeValue (int index, int raw) noexcept;      // returns the previous value (0 outside)
    // The value as it would be stored: clamped to the entry's range (unchanged outside the table).
    int inRange (int index, int raw) const noexcept;

    ParameterDescriptor descriptor (int index) const;

    // The host's view of a raw value: minimum..maximum mapped to 0..1, clamped to 0..1 so that a value
    // that starts below its minimum (the channel program before its first selection) stays in range.
    float normalised (int index) const noexcept;
    static float normalise (int raw, int minimum, int maximum) noexcept;

    // A host value back to a raw value: x clamped to 0..1, scaled in single precision and rounded to
    // the nearest integer, halves to even.
    int rawFromNormalised (int index, float x) const noexcept;
    static int denormalise (float x, int minimum, int maximum) noexcept;

    // The controller entries that the CONTROLS page shows, as indexes of channel 0.
    std::array<int, 27> controlsIndexTable {};

private:
    static int read (const std::vector<int>& column, int index) noexcept
    {
        return index >= 0 && index < (int) column.size() ? column[(size_t) index] : 0;
    }

    void append (int indexInGroup, int sendKind, int address, int group, int channel,
                 int minimum, int maximum, int value, int displayCode);

    std::vector<int> indexesInGroup, sendKinds, addresses, groups, channels, minimums, maximums, displayCodes;
    std::vector<juce::String> nameCodes;
    mutable juce::SpinLock nameLock;
    std::array<std::atomic<int>, numEntries> values;
};
