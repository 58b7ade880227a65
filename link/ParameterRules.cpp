/*
 * Holds the one table of rules for each kind of entry and resolves a table index to its rule. Rows
 * are keyed by send kind, with an optional channel row entry that overrides its send kind's row.
 * Static asserts check at build time that no key appears twice and that every entry of the table's
 * layout finds a row. Two lookup arrays are filled at compile time, so that resolving a rule at
 * run time is a few array reads with no search, lock or allocation.
 */
#include "link/ParameterRules.h"
#include "model/ParameterDescriptor.h"
#include "model/ParameterTable.h"

#include <array>

namespace ParameterRules
{
namespace
{
    namespace send = ParameterSendKind;
    using Table = ParameterTable;

    // A kind of entry: a send kind, and a channel row's entry where that entry has a rule of its own.
    constexpr int anyEntry = -1;

    // A rowEntry of anyEntry makes the row its send kind's default; any other value names the one
    // channel row entry the row applies to.
    struct Row
    {
        int sendKind;
        int rowEntry;
        Rule rule;
    };

    using M = Message;
    using P = Lead;
    using T = Timing;
    using H = HostWrite;
    using E = EditorWrite;
    using L = LinkApply;
    using C = Chain;

    // Columns: message, lead, timing | host write, always applies | editor write | link apply | chain |
    // selection half, shows whole program | offered for automation.
    constexpr Rule stored   { M::none, P::none, T::outputDelay, H::storeSendPost, false, E::reportFirst, L::store, C::none, false, false, true };
    // Returned for a send kind that has no row: every source ignores it, nothing is sent and it is
    // not offered for automation.
    constexpr Rule rejected { M::none, P::none, T::outputDelay, H::ignore, false, E::ignore, L::ignore, C::none, false, false, false };

    // Order does not matter to lookup, since findRow prefers an entry's own row over its kind's
    // default wherever each lies.
    constexpr Row rows[] =
    {
        { send::none,             anyEntry,          stored },
        { send::addressSequence,  anyEntry,          { M::addressSequence, P::none,          T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        // Pan: controller 10 first, then its sequence.
        { send::addressSequence,  Table::rowPan,     { M::addressSequence, P::panController, T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        // The effect allocation and the AUX outputs: stored and saved, never sent.
        { send::addressSequence,  Table::rowFxAlloc, stored },
        { send::addressSequence,  Table::rowAux1Out, stored },
        { send::addressSequence,  Table::rowAux2Out, stored },
        { send::programSelect,    anyEntry,          { M::programSelect,   P::none,          T::window,      H::ignore,         false, E::selectProgram, L::selectProgram, C::none,   false, false, false } },
        { send::currentMulti,     anyEntry,          { M::currentMulti,    P::none,          T::now,         H::ignore,         false, E::storeFirst,    L::store,         C::none,   false, false, false } },
        { send::plainController4, anyEntry,          { M::controller,      P::none,          T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        { send::playingMode,      anyEntry,          { M::playingMode,     P::none,          T::now,         H::switchMode,     false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        // The keyboard's aux overrides: stored and saved with an arrangement, never sent.
        { send::aux1Override,     anyEntry,          stored },
        { send::aux2Override,     anyEntry,          stored },
        { send::aux1OverrideOn,   anyEntry,          stored },
        { send::aux2OverrideOn,   anyEntry,          stored },
        { send::aux1OverrideMod,  anyEntry,          stored },
        { send::aux2OverrideMod,  anyEntry,          stored },
        { send::insertChain,      anyEntry,          { M::addressSequence, P::none,          T::outputDelay, H::ignore,         false, E::reportFirst,   L::store,         C::insert, false, false, true  } },
        { send::aux1Chain,        anyEntry,          { M::addressSequence, P::none,          T::outputDelay, H::ignore,         false, E::reportFirst,   L::store,         C::aux1,   false, false, true  } },
        { send::aux2Chain,        anyEntry,          { M::addressSequence, P::none,          T::outputDelay, H::ignore,         false, E::reportFirst,   L::store,         C::aux2,   false, false, true  } },
        { send::plainController,  anyEntry,          { M::controller,      P::none,          T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        { send::programHigh,      anyEntry,          { M::none,            P::none,          T::outputDelay, H::programHighHalf, false, E::reportFirst,   L::store,         C::none,   true,  false, true  } },
        { send::programLow,       anyEntry,          { M::none,            P::none,          T::outputDelay, H::programLowHalf, true,  E::reportFirst,   L::store,         C::none,   true,  true,  true  } },
        { send::multiHigh,        anyEntry,          { M::none,            P::none,          T::outputDelay, H::multiHalf,      false, E::reportFirst,   L::store,         C::none,   true,  false, true  } },
        { send::multiLow,         anyEntry,          { M::none,            P::none,          T::outputDelay, H::multiHalf,      false, E::reportFirst,   L::store,         C::none,   true,  false, true  } },
    };

    constexpr int numRows = (int) std::size (rows);
    constexpr int noRow = -1;

    // The row of a kind of entry: the row entry's own, else its send kind's.
    constexpr int findRow (int sendKind, int rowEntry)
    {
        // First pass: a row for this exact entry. Pan, sent as an address sequence, finds its own
        // row with the controller lead; the level entry, with the same send kind, finds none here
        // and takes the kind's default row below. A call with anyEntry skips straight to the
        // default.
        for (int i = 0; i < numRows; ++i)
            if (rows[i].sendKind == sendKind && rows[i].rowEntry == rowEntry && rowEntry != anyEntry)
                return i;
        for (int i = 0; i < numRows; ++i)
            if (rows[i].sendKind == sendKind && rows[i].rowEntry == anyEntry)
                return i;
        return noRow;
    }

    // Two rows with the same key would leave one of them never found, its rule silently lost.
    constexpr bool eachKindOfEntryOnce()
    {
        for (int i = 0; i < numRows; ++i)
            for (int j = i + 1; j < numRows; ++j)
                if (rows[i].sendKind == rows[j].sendKind && rows[i].rowEntry == rows[j].rowEntry)
                    return false;
        return true;
    }

    // Every entry of the layout has its rule, and a row of a channel row's entry names one that has
    // that send kind (a row that no entry reads would be a rule silently lost).
    constexpr bool coversTheLayout()
    {
        // Row entries are resolved with their own index, global entries and the controller send
        // kind by send kind alone, matching how of() looks them up.
        for (const auto& e : Table::rowEntries)
            if (findRow (e.sendKind, e.entry) == noRow)
                return false;
        for (const auto& e : Table::globalEntries)
            if (findRow (e.sendKind, anyEntry) == noRow)
                return false;
        if (findRow (Table::controllerSendKind, anyEntry) == noRow)
            return false;
        // A row for a specific entry must name a real entry whose layout send kind is the row's,
        // because of() only picks an entry's own row when those send kinds agree; any other such
        // row could never be read.
        for (const auto& r : rows)
            if (r.rowEntry != anyEntry
                && (r.rowEntry < 0 || r.rowEntry >= Table::entriesPerChannel || Table::rowEntries[r.rowEntry].sendKind != r.sendKind))
                return false;
        return true;
    }

    // A break in either rule stops the build rather than surfacing at run time.
    static_assert (eachKindOfEntryOnce());
    static_assert (coversTheLayout());

    // Send kinds outside 0..numKinds-1 are not looked up and resolve to the rejected rule.
    constexpr int numKinds = 32;

    // One slot per send kind holding its default row, or noRow for a kind without one; built by
    // the compiler so that of() never runs findRow.
    constexpr std::array<int, numKinds> rowOfKind = []
    {
        std::array<int, numKinds> table {};
        for (int k = 0; k < numKinds; ++k)
            table[(size_t) k] = findRow (k, anyEntry);
        return table;
    }();

    // One slot per channel row entry: the entry's own row if it has one, else its send kind's
    // default.
    constexpr std::array<int, Table::entriesPerChannel> rowOfRowEntry = []
    {
        std::array<int, Table::entriesPerChannel> table {};
        for (int e = 0; e < Table::entriesPerChannel; ++e)
            table[(size_t) e] = findRow (Table::rowEntries[e].sendKind, e);
        return table;
    }();
}

const Rule& of (const ParameterTable& table, int index) noexcept
{
    const int kind = table.sendKind (index);
    int row = kind >= 0 && kind < numKinds ? rowOfKind[(size_t) kind] : noRow;

    const int entry = table.indexInGroup (index);
    // The entry's own row replaces the kind's row only for a channel entry whose send kind matches
    // the layout's; a global entry with the same position in its group keeps the kind's row.
    if (table.group (index) == ParameterGroup::channel && entry >= 0 && entry < Table::entriesPerChannel
        && Table::rowEntries[entry].sendKind == kind)
        row = rowOfRowEntry[(size_t) entry];

    if (row == noRow)
    {
        // jassertfalse stops only debug builds; in release the rejected rule is returned without
        // notice.
        jassertfalse;   // a send kind the rules do not know
        return rejected;
    }
    // A reference into the constexpr table, valid for the whole program, so callers on any thread
    // may hold it.
    return rows[row].rule;
}
}
