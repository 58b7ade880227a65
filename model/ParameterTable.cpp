/*
 * Holds the live value of each table entry in an atomic slot, clamps every write to the entry's
 * minimum and maximum, and converts values to and from the range 0 to 1. The constructor zeroes
 * all slots; build then loads the starting values of the globals once. Name texts set at run time
 * take precedence over the table's numeric name code and are guarded by a spin lock.
 */
#include "model/ParameterTable.h"

#include <cmath>

namespace
{
    // Each layout row sits at the place it names.
    constexpr bool layoutInOrder()
    {
        // Checked at compile time: channel rows must be stored in entry order and globals must run
        // contiguously from firstGlobal.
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

void ParameterTable::build()
{
    // The flag makes a second call a no-op, so globals changed since the first build are not
    // reset.
    if (built)
        return;
    // The constructor zeroed every value; only globals start elsewhere.
    for (int index = firstGlobal; index < numEntries; ++index)
        values[(size_t) index].store (fieldsOf (index).value, std::memory_order_relaxed);
    built = true;
}

juce::String ParameterTable::nameCode (int index) const
{
    if (! contains (index))
        return {};
    {
        const juce::SpinLock::ScopedLockType sl (nameLock);
        // The list stays empty until the first setNameText, and an empty slot means there is no
        // text override.
        if (! nameTexts.empty() && nameTexts[(size_t) index])
            return *nameTexts[(size_t) index];
    }
    const int code = fieldsOf (index).nameCode;
    // A name code of 0 gives an empty text.
    return code != 0 ? juce::String (code) : juce::String();
}

void ParameterTable::setNameText (int index, const juce::String& text)
{
    if (! contains (index))
        return;
    const juce::SpinLock::ScopedLockType sl (nameLock);
    // Sized to the whole table on first use, so any index that passes contains has a slot.
    if (nameTexts.empty())
        nameTexts.resize ((size_t) numEntries);
    nameTexts[(size_t) index] = text;
}

int ParameterTable::value (int index) const noexcept
{
    return contains (index) ? values[(size_t) index].load (std::memory_order_relaxed) : 0;
}

int ParameterTable::inRange (int index, int raw) const noexcept
{
    if (! contains (index))
        return raw;
    const auto fields = fieldsOf (index);
    const int low = fields.minimum, high = fields.maximum;
    // With minimum 0 and maximum 127, a raw value of 200 gives 127 and -5 gives 0.
    return raw < low ? low : (raw > high ? high : raw);
}

void ParameterTable::setValue (int index, int raw) noexcept
{
    if (contains (index))
        values[(size_t) index].store (inRange (index, raw), std::memory_order_relaxed);
}

int ParameterTable::exchangeValue (int index, int raw) noexcept
{
    // Returns the previous value, or 0 for an index outside the table.
    return contains (index) ? values[(size_t) index].exchange (inRange (index, raw), std::memory_order_relaxed) : 0;
}

ParameterDescriptor ParameterTable::descriptor (int index) const
{
    return { indexInGroup (index), sendKind (index), address (index), group (index), channel (index),
             minimum (index), maximum (index), value (index), displayCode (index), nameCode (index) };
}

float ParameterTable::normalise (int raw, int minValue, int maxValue) noexcept
{
    // An empty or inverted range maps to 0.
    if (maxValue <= minValue)
        return 0.0f;
    // With minimum -64 and maximum 63, a raw value of 0 gives 64/127, about 0.504.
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
    // With minimum -64, maximum 63 and x of 0.5, scaled is 63.5, which rounds to 64 under the
    // default rounding mode, giving 0.
    return minValue + (int) std::nearbyintf (scaled);
}

int ParameterTable::rawFromNormalised (int index, float x) const noexcept
{
    return denormalise (x, minimum (index), maximum (index));
}
