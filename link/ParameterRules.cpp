#include "link/ParameterRules.h"
#include "model/ParameterDescriptor.h"

#include <array>

namespace ParameterRules
{
namespace
{
    namespace send = ParameterSendKind;

    struct KindRule
    {
        int kind;
        Rule rule;
    };

    using M = Message;
    using T = Timing;
    using H = HostWrite;
    using E = EditorWrite;
    using L = LinkApply;
    using C = Chain;

    // One row per send kind. Columns: message, timing | host write, always applies | editor write |
    // link apply | chain | selection half, shows whole program | offered for automation.
    constexpr Rule stored { M::none, T::outputDelay, H::storeSendPost, false, E::reportFirst, L::store, C::none, false, false, true };

    constexpr KindRule rows[] =
    {
        { send::none,             stored },
        { send::addressSequence,  { M::addressSequence, T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        { send::programSelect,    { M::programSelect,   T::window,      H::ignore,         false, E::selectProgram, L::selectProgram, C::none,   false, false, false } },
        { send::currentMulti,     { M::currentMulti,    T::now,         H::ignore,         false, E::storeFirst,    L::store,         C::none,   false, false, false } },
        { send::plainController4, { M::controller,      T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        { send::playingMode,      { M::playingMode,     T::now,         H::switchMode,     false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        { send::aux1Override,     stored },
        { send::aux2Override,     stored },
        { send::aux1OverrideOn,   stored },
        { send::aux2OverrideOn,   stored },
        { send::aux1OverrideMod,  stored },
        { send::aux2OverrideMod,  stored },
        { send::insertChain,      { M::addressSequence, T::outputDelay, H::ignore,         false, E::reportFirst,   L::store,         C::insert, false, false, true  } },
        { send::aux1Chain,        { M::addressSequence, T::outputDelay, H::ignore,         false, E::reportFirst,   L::store,         C::aux1,   false, false, true  } },
        { send::aux2Chain,        { M::addressSequence, T::outputDelay, H::ignore,         false, E::reportFirst,   L::store,         C::aux2,   false, false, true  } },
        { send::plainController,  { M::controller,      T::outputDelay, H::storeSendPost,  false, E::reportFirst,   L::store,         C::none,   false, false, true  } },
        { send::programHigh,      { M::none,            T::outputDelay, H::store,          false, E::reportFirst,   L::store,         C::none,   true,  false, true  } },
        { send::programLow,       { M::none,            T::outputDelay, H::programLowHalf, true,  E::reportFirst,   L::store,         C::none,   true,  true,  true  } },
        { send::multiHigh,        { M::none,            T::outputDelay, H::multiHalf,      false, E::reportFirst,   L::store,         C::none,   true,  false, true  } },
        { send::multiLow,         { M::none,            T::outputDelay, H::multiHalf,      false, E::reportFirst,   L::store,         C::none,   true,  false, true  } },
    };

    constexpr int numKinds = 32;

    constexpr std::array<Rule, numKinds> byKind()
    {
        std::array<Rule, numKinds> table {};
        for (auto& r : table)
            r = stored;
        for (const auto& row : rows)
            table[(size_t) row.kind] = row.rule;
        return table;
    }

    constexpr auto rules = byKind();
}

const Rule& of (int sendKind) noexcept
{
    return sendKind >= 0 && sendKind < numKinds ? rules[(size_t) sendKind] : rules[(size_t) send::none];
}
}
