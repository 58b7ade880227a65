/*
 * Holds the 64 arrangement slots and the optional current record behind one lock. Every read hands
 * out a copy. applyRecord, buildRecord and storeLiveIntoSlot update the current record, each from
 * a different base. overlaySlots and getSlotBytes move all slots to and from one contiguous block.
 */
#include "store/PlugBank.h"

PlugBank::PlugBank()
{
    // Each slot gets the default record made for its own index.
    resetToDefaults();
}

void PlugBank::setRecord (int slot, const ArrangementRecord& record)
{
    if (! isValidSlot (slot))
        return;
    const juce::ScopedLock sl (lock);
    slots[(size_t) slot] = record;
}

ArrangementRecord PlugBank::getRecord (int slot) const
{
    // An index outside the slots gets the record makeDefault gives for numSlots, and the lock is
    // not taken.
    if (! isValidSlot (slot))
        return ArrangementRecord::makeDefault (numSlots);
    const juce::ScopedLock sl (lock);
    return slots[(size_t) slot];
}

juce::String PlugBank::getRecordName (int slot) const
{
    return isValidSlot (slot) ? getRecord (slot).getName() : juce::String();
}

juce::MemoryBlock PlugBank::getNameBytes (int slot) const
{
    if (! isValidSlot (slot))
        return {};
    const auto r = getRecord (slot);
    // The bytes are copied from the local copy of the record, one byte short of the name length.
    return { r.data(), (size_t) ArrangementRecord::nameLength - 1 };
}

void PlugBank::setRecordName (int slot, const juce::String& name)
{
    if (! isValidSlot (slot))
        return;
    const juce::ScopedLock sl (lock);
    slots[(size_t) slot].setName (name);
}

void PlugBank::applyRecord (const ArrangementRecord& record, const ValueWriter& store)
{
    {
        // The lock is let go before the writer runs, so parameter writes never happen while the
        // bank is locked.
        const juce::ScopedLock sl (lock);
        current = record;
    }
    if (store)
        for (const auto& f : ArrangementRecord::fields())
            store (f.parameterIndex, record.getValueInRange (f));
}

ArrangementRecord PlugBank::buildRecord (const ValueReader& valueOf, const juce::String& name, int slot)
{
    // The lock is held across peekRecord as well (a juce::CriticalSection can be re-entered by its
    // own thread), so the record is built and made current in one step.
    const juce::ScopedLock sl (lock);
    current = peekRecord (valueOf, name, slot);
    return *current;
}

ArrangementRecord PlugBank::peekRecord (const ValueReader& valueOf, const juce::String& name, int slot) const
{
    const juce::ScopedLock sl (lock);
    // The base is the current record if there is one, then the slot's record, then the default
    // record. The name and fields written below replace only their own bytes.
    auto r = current.has_value() ? *current : isValidSlot (slot) ? slots[(size_t) slot] : ArrangementRecord::makeDefault (numSlots);
    r.setName (name);
    for (const auto& f : ArrangementRecord::fields())
        r.setValue (f, valueOf ? valueOf (f.parameterIndex) : 0);
    return r;
}

ArrangementRecord PlugBank::storeLiveIntoSlot (const ValueReader& valueOf, const juce::String& name, int slot)
{
    // An invalid slot leaves both the slots and the current record unchanged.
    if (! isValidSlot (slot))
        return ArrangementRecord::makeDefault (numSlots);
    const juce::ScopedLock sl (lock);
    auto r = slots[(size_t) slot];
    r.setName (name);
    for (const auto& f : ArrangementRecord::fields())
        r.setValue (f, valueOf ? valueOf (f.parameterIndex) : 0);
    slots[(size_t) slot] = r;
    current = r;
    return r;
}

std::optional<ArrangementRecord> PlugBank::getCurrentRecord() const
{
    const juce::ScopedLock sl (lock);
    return current;
}

void PlugBank::resetToDefaults()
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < numSlots; ++i)
        slots[(size_t) i] = ArrangementRecord::makeDefault (i);
}

int PlugBank::overlaySlots (const uint8_t* data, size_t numBytes)
{
    if (data == nullptr)
        return 0;
    // Only whole records count. For example, 1000 bytes with 300-byte records replace slots 0..2
    // and drop the last 100 bytes, and 20000 bytes give 66 whole records, capped at 64.
    const int count = (int) std::min ((size_t) numSlots, numBytes / (size_t) ArrangementRecord::size);
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < count; ++i)
        slots[(size_t) i] = ArrangementRecord::fromData (data + (size_t) i * ArrangementRecord::size);
    return count;
}

juce::MemoryBlock PlugBank::getSlotBytes() const
{
    juce::MemoryBlock block ((size_t) numSlots * ArrangementRecord::size);
    // The block is allocated before the lock is taken. The copying happens under it, so the slots
    // are read as one consistent snapshot.
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < numSlots; ++i)
        block.copyFrom (slots[(size_t) i].data(), i * ArrangementRecord::size, (size_t) ArrangementRecord::size);
    return block;
}
