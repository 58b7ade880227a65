#include "model/ParameterTable.h"

#include <cmath>

namespace
{
    namespace send = ParameterSendKind;

    struct ChannelEntry
    {
        int nameCode, sendKind, address, minimum, maximum, displayCode;
    };

    // Entry 14 is the high 7 bits of a program number up to 8191, hence 63.
    constexpr ChannelEntry channelEntries[ParameterTable::entriesPerChannel] =
    {
        { 216,      send::insertChain,  84,   0, 8192, 2200 },
        { 201,  send::addressSequence,  83,   0,    1,  778 },
        { 202,  send::addressSequence, 100,   0,    1,  778 },
        { 216,        send::aux1Chain,  96,   0, 8192, 2200 },
        { 204,  send::addressSequence,  86,   0,  100,  782 },
        { 205,  send::addressSequence,  95,   0,    1,  778 },
        { 216,        send::aux2Chain, 108,   0, 8192, 2200 },
        { 207,  send::addressSequence,  87,   0,  120,  118 },
        { 208,  send::addressSequence, 187,   0,    1,  778 },
        { 209,  send::addressSequence,  58, -64,   64,  107 },
        { 210,  send::addressSequence,  55, -96,   24,  108 },
        { 211,    send::programSelect,   0,   1, 8191, 2100 },
        { 212,             send::none,   0,   0,    1,  778 },
        { 213,             send::none,   0,   0,    1,  778 },
        { 215,      send::programHigh,   0,   0,   63,  744 },
        { 217,       send::programLow,   0,   0,  127, 2102 },
    };

    struct GlobalEntry
    {
        int nameCode, sendKind, minimum, maximum, value, displayCode;
    };

    // 2304 holds a whole multi number and 2312 its high 7 bits, so their maximums are 8191 and 63;
    // 2312 starts at 0 so that 2312/2313 spell multi 1 like the rest of the table.
    constexpr GlobalEntry globalEntries[ParameterTable::numGlobals] =
    {
        { 410,     send::currentMulti, 1, 8191, 1, 2800 },
        { 400,      send::playingMode, 1,    2, 1,  400 },
        { 402,     send::aux1Override, 1, 2048, 1, 2200 },
        { 403,   send::aux1OverrideOn, 0,    1, 0,  778 },
        { 404,  send::aux1OverrideMod, 0,  255, 0,    0 },
        { 405,     send::aux2Override, 1, 2048, 1, 2200 },
        { 406,   send::aux2OverrideOn, 0,    1, 0,  778 },
        { 407,  send::aux2OverrideMod, 0,  255, 0,    0 },
        { 409,        send::multiHigh, 0,   63, 0,  744 },
        { 408,         send::multiLow, 0,  127, 1, 2800 },
    };

    constexpr int controlsControllers[27] = { 12, 13, 22, 23, 24, 25, 26, 27, 28, 71, 73, 72, 79, 14,
                                              17, 18, 3, 9, 80, 81, 82, 83, 85, 86, 87, 89, 90 };
}

ParameterTable::Range ParameterTable::rangeOf (int index) noexcept
{
    if (index < 0 || index >= numEntries)
        return { 0, 0 };
    if (index < firstController)
    {
        const auto& e = channelEntries[index % entriesPerChannel];
        return { e.minimum, e.maximum };
    }
    if (index < firstGlobal)
        return { 0, 127 };
    const auto& e = globalEntries[index - firstGlobal];
    return { e.minimum, e.maximum };
}

ParameterTable::ParameterTable()
{
    for (auto& v : values)
        v.store (0, std::memory_order_relaxed);
}

void ParameterTable::append (int inGroup, int kind, int addr, int grp, int ch,
                             int minValue, int maxValue, int initial, int display)
{
    values[(size_t) sendKinds.size()].store (initial, std::memory_order_relaxed);
    indexesInGroup.push_back (inGroup);
    sendKinds.push_back (kind);
    addresses.push_back (addr);
    groups.push_back (grp);
    channels.push_back (ch);
    minimums.push_back (minValue);
    maximums.push_back (maxValue);
    displayCodes.push_back (display);
}

void ParameterTable::build()
{
    if (! sendKinds.empty())
        return;

    for (auto* column : { &indexesInGroup, &sendKinds, &addresses, &groups, &channels, &minimums, &maximums, &displayCodes })
        column->reserve ((size_t) numEntries);
    nameCodes.reserve ((size_t) numEntries);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int k = 0; k < entriesPerChannel; ++k)
        {
            const auto& e = channelEntries[k];
            append (k, e.sendKind, e.address, ParameterGroup::channel, ch, e.minimum, e.maximum, 0, e.displayCode);
            nameCodes.push_back (juce::String (e.nameCode));
        }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int n = 0; n < 128; ++n)
            append (n, ParameterSendKind::plainController, n, ParameterGroup::controller, ch, 0, 127, 0, 0);
        for (int n = 0; n < 128; ++n)
            nameCodes.push_back ({});
    }

    for (size_t i = 0; i < controlsIndexTable.size(); ++i)
        controlsIndexTable[i] = controllerIndex (0, controlsControllers[i]);

    for (int k = 0; k < numGlobals; ++k)
    {
        const auto& e = globalEntries[k];
        append (k, e.sendKind, 84, ParameterGroup::global, 0, e.minimum, e.maximum, e.value, e.displayCode);
        nameCodes.push_back (juce::String (e.nameCode));
    }

    jassert (size() == numEntries);
}

juce::String ParameterTable::nameCode (int index) const
{
    const juce::SpinLock::ScopedLockType sl (nameLock);
    return contains (index) && (size_t) index < nameCodes.size() ? nameCodes[(size_t) index] : juce::String();
}

void ParameterTable::setNameText (int index, const juce::String& text)
{
    const juce::SpinLock::ScopedLockType sl (nameLock);
    if (contains (index) && (size_t) index < nameCodes.size())
        nameCodes[(size_t) index] = text;
}

int ParameterTable::value (int index) const noexcept
{
    return contains (index) ? values[(size_t) index].load (std::memory_order_relaxed) : 0;
}

int ParameterTable::inRange (int index, int raw) const noexcept
{
    if (! contains (index))
        return raw;
    const int low = minimums[(size_t) index], high = maximums[(size_t) index];
    return raw < low ? low : (raw > high ? high : raw);
}

void ParameterTable::setValue (int index, int raw) noexcept
{
    if (contains (index))
        values[(size_t) index].store (inRange (index, raw), std::memory_order_relaxed);
}

int ParameterTable::exchangeValue (int index, int raw) noexcept
{
    return contains (index) ? values[(size_t) index].exchange (inRange (index, raw), std::memory_order_relaxed) : 0;
}

ParameterDescriptor ParameterTable::descriptor (int index) const
{
    return { indexInGroup (index), sendKind (index), address (index), group (index), channel (index),
             minimum (index), maximum (index), value (index), displayCode (index), nameCode (index) };
}

float ParameterTable::normalise (int raw, int minValue, int maxValue) noexcept
{
    if (maxValue <= minValue)
        return 0.0f;
    const float x = (float) (raw - minValue) / (float) (maxValue - minValue);
    return juce::jlimit (0.0f, 1.0f, x);
}

float ParameterTable::normalised (int index) const noexcept
{
    return contains (index) ? normalise (value (index), minimum (index), maximum (index)) : 0.0f;
}

int ParameterTable::denormalise (float x, int minValue, int maxValue) noexcept
{
    if (! (x >= 0.0f))      // NaN included
        x = 0.0f;
    x = juce::jmin (x, 1.0f);
    const float scaled = (float) (maxValue - minValue) * x;
    return minValue + (int) std::nearbyintf (scaled);
}

int ParameterTable::rawFromNormalised (int index, float x) const noexcept
{
    return denormalise (x, minimum (index), maximum (index));
}
