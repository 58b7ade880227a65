#pragma once

#include "model/ParameterDescriptor.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

// The keyboard's parameters as the host sees them: one entry per host parameter index, its fields
// read from the layout below. The table is built once before any other thread can look at it and its
// shape never changes; only the current values and the name texts set here move, the values as
// atomics because host threads, the MIDI input thread and the message thread all read and write them.
class ParameterTable
{
public:
    static constexpr int numChannels           = 16;
    static constexpr int entriesPerChannel     = 16;
    static constexpr int controllersPerChannel = 128;
    static constexpr int firstController       = numChannels * entriesPerChannel;                     // 256
    static constexpr int firstGlobal           = firstController + numChannels * controllersPerChannel; // 2304

    // Row entries of a channel: the entry of channel c is rowIndex (c, entry).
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

    // Global entries, in table order.
    static constexpr int currentMulti    = firstGlobal;
    static constexpr int playingMode     = firstGlobal + 1;
    static constexpr int aux1Override    = firstGlobal + 2;
    static constexpr int aux1OverrideOn  = firstGlobal + 3;
    static constexpr int aux1OverrideMod = firstGlobal + 4;
    static constexpr int aux2Override    = firstGlobal + 5;
    static constexpr int aux2OverrideOn  = firstGlobal + 6;
    static constexpr int aux2OverrideMod = firstGlobal + 7;
    static constexpr int multiHigh       = firstGlobal + 8;
    static constexpr int multiLow        = firstGlobal + 9;
    static constexpr int numGlobals      = 10;
    static constexpr int numEntries      = firstGlobal + numGlobals;   // 2314

    static constexpr int rowIndex (int channel, int entry) noexcept     { return channel * entriesPerChannel + entry; }
    static constexpr int controllerIndex (int channel, int cc) noexcept { return firstController + channel * controllersPerChannel + cc; }

    //==================================================================================================
    // The layout: what every entry is. The table, the ranges of stored values and the send rules
    // (link/ParameterRules.cpp checks that it has a row for every kind used here) all read it.

    // A channel row's entry, the same on every channel. Entry 14 is the high 7 bits of a program
    // number up to 8191, hence 63.
    struct RowEntry { int entry, nameCode, sendKind, address, minimum, maximum, displayCode; };
    static constexpr RowEntry rowEntries[entriesPerChannel] =
    {
        { rowInsertChain, 216, ParameterSendKind::insertChain,      84,   0, 8192, 2200 },
        { rowInsertOut,   201, ParameterSendKind::addressSequence,  83,   0,    1,  778 },
        { rowFxAlloc,     202, ParameterSendKind::addressSequence, 100,   0,    1,  778 },
        { rowAux1Chain,   216, ParameterSendKind::aux1Chain,        96,   0, 8192, 2200 },
        { rowAux1Level,   204, ParameterSendKind::addressSequence,  86,   0,  100,  782 },
        { rowAux1Out,     205, ParameterSendKind::addressSequence,  95,   0,    1,  778 },
        { rowAux2Chain,   216, ParameterSendKind::aux2Chain,       108,   0, 8192, 2200 },
        { rowAux2Level,   207, ParameterSendKind::addressSequence,  87,   0,  120,  118 },
        { rowAux2Out,     208, ParameterSendKind::addressSequence, 187,   0,    1,  778 },
        { rowPan,         209, ParameterSendKind::addressSequence,  58, -64,   64,  107 },
        { rowLevel,       210, ParameterSendKind::addressSequence,  55, -96,   24,  108 },
        { rowProgram,     211, ParameterSendKind::programSelect,     0,   1, 8191, 2100 },
        { rowSolo,        212, ParameterSendKind::none,              0,   0,    1,  778 },
        { rowMute,        213, ParameterSendKind::none,              0,   0,    1,  778 },
        { rowProgramHigh, 215, ParameterSendKind::programHigh,       0,   0,   63,  744 },
        { rowProgramLow,  217, ParameterSendKind::programLow,        0,   0,  127, 2102 },
    };

    // A controller entry: its address is its controller number; no name code (the channel's program
    // names it).
    static constexpr int controllerSendKind = ParameterSendKind::plainController;
    static constexpr int controllerMinimum = 0, controllerMaximum = 127;

    // The current multi holds a whole multi number and multiHigh its high 7 bits, so their maximums
    // are 8191 and 63; multiHigh starts at 0 so that the halves spell multi 1 like the rest of the table.
    // Every global entry has the address 84.
    struct GlobalEntry { int index, nameCode, sendKind, minimum, maximum, value, displayCode; };
    static constexpr int globalAddress = 84;
    static constexpr GlobalEntry globalEntries[numGlobals] =
    {
        { currentMulti,    410, ParameterSendKind::currentMulti,    1, 8191, 1, 2800 },
        { playingMode,     400, ParameterSendKind::playingMode,     1,    2, 1,  400 },
        { aux1Override,    402, ParameterSendKind::aux1Override,    1, 2048, 1, 2200 },
        { aux1OverrideOn,  403, ParameterSendKind::aux1OverrideOn,  0,    1, 0,  778 },
        { aux1OverrideMod, 404, ParameterSendKind::aux1OverrideMod, 0,  255, 0,    0 },
        { aux2Override,    405, ParameterSendKind::aux2Override,    1, 2048, 1, 2200 },
        { aux2OverrideOn,  406, ParameterSendKind::aux2OverrideOn,  0,    1, 0,  778 },
        { aux2OverrideMod, 407, ParameterSendKind::aux2OverrideMod, 0,  255, 0,    0 },
        { multiHigh,       409, ParameterSendKind::multiHigh,       0,   63, 0,  744 },
        { multiLow,        408, ParameterSendKind::multiLow,        0,  127, 1, 2800 },
    };

    // The controllers that the CONTROLS page shows: sliders 0..8, knobs 9..17, switches 18..26.
    static constexpr int numControlsSlots = 27;
    static constexpr int controlsControllers[numControlsSlots] = { 12, 13, 22, 23, 24, 25, 26, 27, 28,
                                                                   71, 73, 72, 79, 14, 17, 18, 3, 9,
                                                                   80, 81, 82, 83, 85, 86, 87, 89, 90 };
    // Their entries on channel 0; the same controller of channel c is controllersPerChannel * c further on.
    static constexpr std::array<int, numControlsSlots> controlsIndexTable = []
    {
        std::array<int, numControlsSlots> indexes {};
        for (size_t i = 0; i < indexes.size(); ++i)
            indexes[i] = firstController + controlsControllers[i];
        return indexes;
    }();

    // The layout's entry of a row or global index (nullptr for any other).
    static constexpr const RowEntry* rowEntryOf (int index) noexcept
    {
        return index >= 0 && index < firstController ? &rowEntries[index % entriesPerChannel] : nullptr;
    }
    static constexpr const GlobalEntry* globalEntryOf (int index) noexcept
    {
        return index >= firstGlobal && index < numEntries ? &globalEntries[index - firstGlobal] : nullptr;
    }

    ParameterTable();

    // An entry's range by index, as the built table holds it, without a table (for the readers of
    // stored values); {0, 0} outside the table.
    struct Range { int minimum, maximum; };
    static constexpr Range rangeOf (int index) noexcept
    {
        if (const auto* e = rowEntryOf (index))
            return { e->minimum, e->maximum };
        if (const auto* e = globalEntryOf (index))
            return { e->minimum, e->maximum };
        if (index >= firstController && index < firstGlobal)
            return { controllerMinimum, controllerMaximum };
        return { 0, 0 };
    }

    // Makes the whole table, its entries at their first values. Only the first call builds; the
    // table has one shape for the life of its owner.
    void build();

    int size() const noexcept                        { return built ? numEntries : 0; }
    bool contains (int index) const noexcept         { return index >= 0 && index < size(); }

    // Field reads; an index outside the table reads 0 (an empty text for the name code).
    int indexInGroup (int index) const noexcept      { return read (&Fields::indexInGroup, index); }
    int sendKind (int index) const noexcept          { return read (&Fields::sendKind, index); }
    int address (int index) const noexcept           { return read (&Fields::address, index); }
    int group (int index) const noexcept             { return read (&Fields::group, index); }
    int channel (int index) const noexcept           { return read (&Fields::channel, index); }
    int minimum (int index) const noexcept           { return read (&Fields::minimum, index); }
    int maximum (int index) const noexcept           { return read (&Fields::maximum, index); }
    int displayCode (int index) const noexcept       { return read (&Fields::displayCode, index); }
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

private:
    // An entry's fields, read from the layout rows: every table has the same shape, so none stores
    // columns of its own. nameCode 0 is no name code (a controller's).
    struct Fields { int indexInGroup, sendKind, address, group, channel, minimum, maximum, value, displayCode, nameCode; };
    static constexpr Fields fieldsOf (int index) noexcept
    {
        if (const auto* e = rowEntryOf (index))
            return { e->entry, e->sendKind, e->address, ParameterGroup::channel, index / entriesPerChannel,
                     e->minimum, e->maximum, 0, e->displayCode, e->nameCode };
        if (const auto* e = globalEntryOf (index))
            return { index - firstGlobal, e->sendKind, globalAddress, ParameterGroup::global, 0,
                     e->minimum, e->maximum, e->value, e->displayCode, e->nameCode };
        const int n = (index - firstController) % controllersPerChannel;
        return { n, controllerSendKind, n, ParameterGroup::controller, (index - firstController) / controllersPerChannel,
                 controllerMinimum, controllerMaximum, 0, 0, 0 };
    }

    int read (int Fields::* field, int index) const noexcept
    {
        return contains (index) ? fieldsOf (index).*field : 0;
    }

    bool built = false;
    // The name texts set here, by index (made at the first); the others are the layout's name codes.
    std::vector<std::optional<juce::String>> nameTexts;
    mutable juce::SpinLock nameLock;
    std::array<std::atomic<int>, numEntries> values;
};
