/*
 * Parses a program's control-entry blocks into four lists and its assignment block into four
 * parallel per-row vectors, then derives a role map from the rows' source controllers.
 * parseAssignBlock reads list 4's count at that moment, so the row count includes list 4 only if
 * list 4 was parsed first. Getters take 1-based list numbers and 0-based rows, and answer 0 or an
 * empty string for anything out of range instead of failing.
 */
#include "model/LayerHolder.h"
#include "model/ControlEntryBlock.h"
#include "model/ControlNames.h"

namespace
{
    // Blocks shorter than these are treated as empty, so the list or the assignments keep a count
    // of 0.
    constexpr int minEntryBlock = 20;
    constexpr int minAssignBlock = 6;

    // Description bytes as shown: a leading marker (below 15 as a signed byte) is dropped, and so
    // is every byte that is 0 or outside 7-bit ASCII.
    juce::String descriptionText (ByteView block, int64_t offset, int length)
    {
        juce::String text;
        for (int b = 0; b < length; ++b)
        {
            const int v = block.u8 (offset + b);
            // The cast makes bytes 0x80 and up negative, so a high first byte is dropped too.
            // Example: bytes 05 'A' 00 'B' C3 give "AB".
            if (b == 0 && (int8_t) v < 15)
                continue;
            if (v == 0 || v >= 0x80)
                continue;
            text += juce::String::charToString ((juce::juce_wchar) v);
        }
        return text;
    }

    // Each row says which role-map slot gets which value: defaultValue when no scanned row has
    // sourceController, otherwise the index of the matching row.
    struct RoleDefault { int roleByte, defaultValue, sourceController; };

    constexpr RoleDefault roleTable[] = {
        { 72, 1, 6 },   { 73, 3, 13 },  { 74, 25, 22 },
        { 75, 4, 23 },  { 76, 5, 24 },  { 77, 6, 25 },  { 78, 7, 26 },  { 79, 8, 27 },  { 80, 9, 28 },
        { 43, 17, 73 }, { 44, 16, 72 }, { 45, 14, 70 }, { 46, 15, 71 },
        { 9, 18, 88 },  { 68, 23, 94 }, { 69, 24, 95 }, { 70, 22, 93 }, { 12, 19, 90 },
    };
}

// A standalone holder binds guard to its own lock; ownGuard is declared before guard, so it is
// constructed before anything can lock through the reference.
LayerHolder::LayerHolder() : LayerHolder (ownGuard) {}

LayerHolder::LayerHolder (juce::CriticalSection& sharedGuard)
    : guard (sharedGuard),
      sourceControllers (ControlEntryList::initialRows, 0),
      secondControllers (ControlEntryList::initialRows, 0),
      subSystems (ControlEntryList::initialRows, 0),
      entryValues (ControlEntryList::initialRows, 0),
      roleMap (roleMapSize, 0)
{
}

const ControlEntryList* LayerHolder::list (int k) const noexcept
{
    // Maps the 1-based list number to its array slot; 0, 5 or a negative number gives nullptr.
    return k >= 1 && k <= numLists ? &lists[(size_t) (k - 1)] : nullptr;
}

void LayerHolder::parseEntryList (ByteView block, int k)
{
    if (k < 1 || k > numLists)
        return;

    const juce::ScopedLock sl (guard);
    auto& l = lists[(size_t) (k - 1)];
    // The count is reset before the size check, so a short block leaves the list empty while the
    // earlier rows stay stored behind it.
    l.count = 0;
    if (block.size < (size_t) minEntryBlock)
        return;

    l.headerWord = block.u16 (0);
    const int parsed = ControlEntryBlock::forEachEntry (block,
        [&] (int64_t, int identifier, int controller, int64_t textOffset, int length)
        {
            // The vectors only grow: a later, shorter list reuses the slots and leaves the longer
            // tail in place.
            const auto j = (size_t) l.count;
            if (j >= l.identifiers.size())
            {
                l.identifiers.resize (j + 1, 0);
                l.controllers.resize (j + 1, 0);
                l.descriptions.resize (j + 1);
            }
            l.identifiers[j] = identifier;
            l.controllers[j] = controller > 127 ? -1 : controller;
            l.descriptions[j] = descriptionText (block, textOffset, length);
            ++l.count;
        });
    jassert (parsed == l.count);
    juce::ignoreUnused (parsed);

    // Identifiers and controllers past the count keep their values; descriptions there are emptied.
    for (size_t j = (size_t) l.count; j < l.descriptions.size(); ++j)
        l.descriptions[j] = {};
}

void LayerHolder::parseAssignBlock (ByteView block)
{
    const juce::ScopedLock sl (guard);
    // Resetting first means a block under minAssignBlock leaves no assignment rows, while
    // displayRowCount and the role map keep their previous values.
    assignCount = 0;
    if (block.size < (size_t) minAssignBlock)
        return;

    assignHeaderWord = block.u16 (0);
    const int declared = block.u16 (2);
    // The declared count is capped by what fits after the 4-byte header. Example: a 22-byte block
    // declaring 10 records holds (22 - 4) / 4 = 4, so 4 are read.
    const int fitting = (int) ((block.size - 4) / 4);
    const int n = std::min (declared, fitting);

    // The four vectors grow together, so an index valid for one is valid for all of them.
    if ((size_t) n > sourceControllers.size())
    {
        for (auto* v : { &sourceControllers, &secondControllers, &subSystems, &entryValues })
            v->resize ((size_t) n, 0);
    }
    for (int i = 0; i < n; ++i)
    {
        // Record i starts at byte 4 + 4i; its four signed bytes are, in order, sub-system, source
        // controller, value and second controller.
        const int64_t r = 4 + 4 * (int64_t) i;
        subSystems[(size_t) i] = block.s8 (r);
        sourceControllers[(size_t) i] = block.s8 (r + 1);
        entryValues[(size_t) i] = block.s8 (r + 2);
        secondControllers[(size_t) i] = block.s8 (r + 3);
    }
    assignCount = n;

    // The shown row count is the larger of list 4's entries and the assignments.
    // juce::CriticalSection is reentrant, so buildRoleMap may take the guard already held here.
    displayRowCount = lists[3].count;
    buildRoleMap();
    if (assignCount > lists[3].count)
        displayRowCount = assignCount;
}

void LayerHolder::buildRoleMap()
{
    const juce::ScopedLock sl (guard);
    // Every role slot is first set to its default, so a rebuild never keeps a row index from the
    // previous program.
    for (const auto& r : roleTable)
        roleMap[(size_t) r.roleByte] = (uint8_t) r.defaultValue;

    // Rows are scanned in ascending order and a later match overwrites an earlier one, so a role
    // ends on the highest matching row scanned.
    const int last = std::min (ControlEntryList::initialRows - 1, (int) sourceControllers.size() - 1);
    for (int i = assignCount; i <= last; ++i)
        for (const auto& r : roleTable)
            if (sourceControllers[(size_t) i] == r.sourceController)
                roleMap[(size_t) r.roleByte] = (uint8_t) i;
}

void LayerHolder::resetAssignments()
{
    assignCount = 0;
    assignHeaderWord = 0;
    displayRowCount = 0;
    for (auto* v : { &sourceControllers, &secondControllers, &subSystems, &entryValues })
        std::fill (v->begin(), v->end(), 0);
}

void LayerHolder::clearProgramTables()
{
    const juce::ScopedLock sl (guard);
    // Only list 4 is replaced, dropping its grown vectors; lists 1 to 3 stay. With every source
    // controller zeroed, the rebuild leaves all roles at their defaults.
    lists[3] = ControlEntryList {};
    resetAssignments();
    buildRoleMap();
}

//======================================================================================================
int LayerHolder::getAssignValue (int i) const
{
    const juce::ScopedLock sl (guard);
    return at (entryValues, i);
}

juce::String LayerHolder::getAssignValueText (int i) const
{
    const int v = getAssignValue (i);
    // Out-of-range rows read as 0 through at(), so "---" appears only for a stored negative value:
    // -1 gives "---", 0 gives "0".
    return v < 0 ? juce::String ("---") : juce::String (v);
}

juce::String LayerHolder::getAssignSubSystemName (int i) const
{
    return ControlNames::getFxSlotName (getSubSystem (i));
}

juce::String LayerHolder::getAssignSourceName (int i) const
{
    return ControlNames::getControllerSourceName (getSourceController (i));
}

juce::String LayerHolder::getAssignTargetName (int i) const
{
    const juce::ScopedLock sl (guard);
    // The second controller is a signed byte, so only 127 passes the > 126 test; then the row's
    // source controller is named instead.
    const int second = at (secondControllers, i);
    return ControlNames::getControllerSourceName (second > 126 ? at (sourceControllers, i) : second);
}

juce::String LayerHolder::getAssignText (int i) const
{
    const juce::ScopedLock sl (guard);
    if (assignCount == 0)
        return {};

    const int key = at (sourceControllers, i);
    // Lists are searched in the order 4, 3, 1, 2, and the first identifier equal to the row's
    // source controller wins; the size bound guards a count larger than the stored rows.
    for (int k : { 4, 3, 1, 2 })
    {
        const auto& l = lists[(size_t) (k - 1)];
        for (int j = 0; j < l.count && (size_t) j < l.identifiers.size(); ++j)
            if (l.identifiers[(size_t) j] == key)
                return l.descriptions[(size_t) j];
    }
    return {};
}

int LayerHolder::getListCount (int k) const
{
    const juce::ScopedLock sl (guard);
    const auto* l = list (k);
    return l != nullptr ? l->count : 0;
}

int LayerHolder::getListHeaderWord (int k) const
{
    const juce::ScopedLock sl (guard);
    const auto* l = list (k);
    return l != nullptr ? l->headerWord : 0;
}

int LayerHolder::getIdentifier (int k, int j) const
{
    const juce::ScopedLock sl (guard);
    const auto* l = list (k);
    return l != nullptr ? at (l->identifiers, j) : 0;
}

int LayerHolder::getController (int k, int j) const
{
    const juce::ScopedLock sl (guard);
    const auto* l = list (k);
    return l != nullptr ? at (l->controllers, j) : 0;
}

juce::String LayerHolder::getDescription (int k, int j) const
{
    const juce::ScopedLock sl (guard);
    const auto* l = list (k);
    if (l == nullptr || j < 0 || (size_t) j >= l->descriptions.size())
        return {};
    return l->descriptions[(size_t) j];
}

ControlEntryList LayerHolder::getList (int k) const
{
    const juce::ScopedLock sl (guard);
    const auto* l = list (k);
    return l != nullptr ? *l : ControlEntryList {};
}

int LayerHolder::getAssignCount() const            { const juce::ScopedLock sl (guard); return assignCount; }
int LayerHolder::getAssignHeaderWord() const       { const juce::ScopedLock sl (guard); return assignHeaderWord; }
int LayerHolder::getDisplayRowCount() const        { const juce::ScopedLock sl (guard); return displayRowCount; }
int LayerHolder::getSourceController (int i) const { const juce::ScopedLock sl (guard); return at (sourceControllers, i); }
int LayerHolder::getSecondController (int i) const { const juce::ScopedLock sl (guard); return at (secondControllers, i); }
int LayerHolder::getSubSystem (int i) const        { const juce::ScopedLock sl (guard); return at (subSystems, i); }

std::vector<uint8_t> LayerHolder::getRoleMap() const
{
    const juce::ScopedLock sl (guard);
    return roleMap;
}
