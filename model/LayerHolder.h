#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

#include "model/ByteView.h"
#include "model/ControlEntryList.h"

// The control entries the editor shows for one channel's program: list 1 from the Aux 1 chain's
// control segment, list 2 from Aux 2, list 3 from the insert chain, list 4 from the program's own
// virtual parameter table, and the program's assignment records with the role map built from them.
//
// The holder shares its program edit's lock, so that a parse of area and assignments is seen whole
// by readers on other threads; every public call takes it.
class LayerHolder
{
public:
    static constexpr int numLists = 4;
    static constexpr int roleMapSize = 100;

    LayerHolder();
    explicit LayerHolder (juce::CriticalSection& sharedGuard);

    // Parses a control-entry block into list k (1 to 4). A block under 20 bytes only empties the list.
    void parseEntryList (ByteView block, int k);
    // Parses an assignment block: 16-bit header word, 16-bit record count, 4-byte signed records.
    void parseAssignBlock (ByteView block);
    void buildRoleMap();

    // Empties list 4 and the assignments (a new program's tables must not keep the previous ones).
    void clearProgramTables();

    int getAssignValue (int i) const;
    juce::String getAssignValueText (int i) const;
    juce::String getAssignSubSystemName (int i) const;
    juce::String getAssignSourceName (int i) const;
    juce::String getAssignTargetName (int i) const;
    juce::String getAssignText (int i) const;

    int getListCount (int k) const;
    int getListHeaderWord (int k) const;
    int getIdentifier (int k, int j) const;
    int getController (int k, int j) const;
    juce::String getDescription (int k, int j) const;
    ControlEntryList getList (int k) const;

    int getAssignCount() const;
    int getAssignHeaderWord() const;
    int getDisplayRowCount() const;
    int getSourceController (int i) const;
    int getSecondController (int i) const;
    int getSubSystem (int i) const;
    std::vector<uint8_t> getRoleMap() const;

private:
    static int at (const std::vector<int>& v, int i) noexcept
    {
        return i >= 0 && (size_t) i < v.size() ? v[(size_t) i] : 0;
    }
    const ControlEntryList* list (int k) const noexcept;
    void resetAssignments();

    juce::CriticalSection ownGuard;
    juce::CriticalSection& guard;

    std::array<ControlEntryList, numLists> lists;
    int assignCount = 0, displayRowCount = 0, assignHeaderWord = 0;
    std::vector<int> sourceControllers, secondControllers, subSystems, entryValues;
    std::vector<uint8_t> roleMap;
};
