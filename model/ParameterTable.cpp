#include "model/ParameterTable.h"

#include <cmath>

namespace
{
    // Each layout row sits at the place it names.
    constexpr bool layoutInOrder()
    {
        for (int k = 0; k < ParameterTable::entriesPerChannel; ++k)
            if (ParameterTable::rowEntries[k].entry != k)
                return false;
        for (int k = 0; k < ParameterTable::numGlobals; ++k)
            if (ParameterTable::globalEntries[k].index != ParameterTable::firstGlobal + k)
                return false;
        return true;
    }
    static_assert (layoutInOrder());
}

ParameterTable::ParameterTable()
{
    for (auto& v : values)
        v.store (0, std::memory_order_relaxed);
}

void ParameterTable::Shape::append (int inGroup, int kind, int addr, int grp, int ch,
                                    int minValue, int maxValue, int initial, int display, juce::String name)
{
    indexesInGroup.push_back (inGroup);
    sendKinds.push_back (kind);
    addresses.push_back (addr);
    groups.push_back (grp);
    channels.push_back (ch);
    minimums.push_back (minValue);
    maximums.push_back (maxValue);
    values.push_back (initial);
    displayCodes.push_back (display);
    nameCodes.push_back (std::move (name));
}

ParameterTable::Shape::Shape()
{
    for (auto* column : { &indexesInGroup, &sendKinds, &addresses, &groups, &channels, &minimums, &maximums, &values, &displayCodes })
        column->reserve ((size_t) numEntries);
    nameCodes.reserve ((size_t) numEntries);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int k = 0; k < entriesPerChannel; ++k)
        {
            const auto& e = rowEntries[k];
            append (k, e.sendKind, e.address, ParameterGroup::channel, ch, e.minimum, e.maximum, 0, e.displayCode,
                    juce::String (e.nameCode));
        }

    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < controllersPerChannel; ++n)
            append (n, controllerSendKind, n, ParameterGroup::controller, ch, controllerMinimum, controllerMaximum, 0, 0, {});

    for (int k = 0; k < numGlobals; ++k)
    {
        const auto& e = globalEntries[k];
        append (k, e.sendKind, globalAddress, ParameterGroup::global, 0, e.minimum, e.maximum, e.value, e.displayCode,
                juce::String (e.nameCode));
    }

    jassert ((int) sendKinds.size() == numEntries);
}

const ParameterTable::Shape& ParameterTable::sharedShape()
{
    static const Shape shared;
    return shared;
}

void ParameterTable::build()
{
    if (shape != nullptr)
        return;

    const auto& s = sharedShape();
    nameCodes = s.nameCodes;
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (s.values[i], std::memory_order_relaxed);
    shape = &s;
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
    const int low = shape->minimums[(size_t) index], high = shape->maximums[(size_t) index];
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
