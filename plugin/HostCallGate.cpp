#include "plugin/HostCallGate.h"
#include "link/ZeroedSlots.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>

struct HostCallGate::State
{
    // A bounded ring for many threads putting in and one taking out at a time (the one that holds
    // `passing`): each cell says by its sequence whether it is free for the place being filled or
    // holds the call of the place being taken. Taking out never waits: a cell still being filled
    // ends what can be taken now, so order is kept.
    // A cell's sequence is kept less the cell's own index, so that zeroed storage is a ring of free
    // cells (ZeroedSlots): making an instance touches none of its pages.
    struct Cell
    {
        std::atomic<size_t> sequence;
        Call call;
    };
    static constexpr size_t mask = capacity - 1;
    static_assert ((capacity & mask) == 0, "the ring's capacity is a power of two");
    static_assert (std::atomic<std::thread::id>::is_always_lock_free);

    ZeroedSlots<Cell> cells { capacity };
    std::atomic<size_t> tail { 0 };   // the next place to fill
    size_t head = 0;                   // the next place to take: the passer's alone

    // Calls that found the ring full, and every call after them until they have moved into it.
    std::mutex overflowLock;
    std::deque<Call> overflow;
    std::atomic<size_t> overflowed { 0 };

    std::atomic<bool> passing { false };
    std::atomic<std::thread::id> passer {};
    std::atomic<std::thread::id> processingThread {};   // inside the host's processing call
    std::atomic<bool> processing { false };
    std::atomic<int> puttingIn { 0 };
    std::atomic<bool> closeBegun { false }, closed { false };
    std::atomic<std::thread::id> closingThread {};

    // Gesture ends by parameter: told, and passed on (or gone nowhere).
    struct EndCount
    {
        std::atomic<uint32_t> told { 0 }, passed { 0 };
    };
    std::unique_ptr<EndCount[]> ends;
    int numEnds = 0;

    EndCount* endCountOf (const Call& call) const noexcept
    {
        return call.opcode == audioMasterEndEdit && call.index >= 0 && call.index < numEnds ? &ends[(size_t) call.index] : nullptr;
    }
    void noteTold (const Call& call) noexcept
    {
        if (auto* count = endCountOf (call))
            count->told.fetch_add (1);
    }
    void notePassed (const Call& call) noexcept
    {
        if (auto* count = endCountOf (call))
            count->passed.fetch_add (1);
    }
    void pass (const Call& call) noexcept
    {
        call.pass();
        notePassed (call);
    }

    bool push (const Call& call) noexcept
    {
        auto place = tail.load (std::memory_order_relaxed);
        for (;;)
        {
            const auto index = place & mask;
            auto& cell = cells[index];
            const auto sequence = cell.sequence.load (std::memory_order_acquire) + index;
            const auto ahead = (std::ptrdiff_t) sequence - (std::ptrdiff_t) place;
            if (ahead == 0)
            {
                if (tail.compare_exchange_weak (place, place + 1, std::memory_order_relaxed))
                {
                    cell.call = call;
                    cell.sequence.store (place + 1 - index, std::memory_order_release);
                    return true;
                }
            }
            else if (ahead < 0)
                return false;   // full
            else
                place = tail.load (std::memory_order_relaxed);
        }
    }

    bool pop (Call& call) noexcept
    {
        const auto index = head & mask;
        auto& cell = cells[index];
        if (cell.sequence.load (std::memory_order_acquire) + index != head + 1)
            return false;
        call = cell.call;
        cell.sequence.store (head + capacity - index, std::memory_order_release);
        ++head;
        return true;
    }

    // Under overflowLock: what overflowed moves into the ring as far as it fits.
    void refill()
    {
        while (! overflow.empty() && push (overflow.front()))
            overflow.pop_front();
        overflowed.store (overflow.size(), std::memory_order_release);
    }

    void putIn (const Call& call)
    {
        if (overflowed.load (std::memory_order_acquire) == 0 && push (call))
            return;
        const std::lock_guard<std::mutex> g (overflowLock);
        refill();
        if (overflow.empty() && push (call))
            return;
        overflow.push_back (call);
        overflowed.store (overflow.size(), std::memory_order_release);
    }

    bool tryBeginPassing() noexcept
    {
        if (passing.exchange (true, std::memory_order_acquire))
            return false;
        passer.store (std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }

    void endPassing() noexcept
    {
        passer.store ({}, std::memory_order_relaxed);
        passing.store (false, std::memory_order_release);
    }

    // Waits up to the bound for cond; the closing thread's alone.
    template <typename Cond>
    static bool waitBriefly (Cond cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (closeWaitMs);
        while (! cond())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

//======================================================================================================
bool HostCallGate::needsNoAnswer (int32_t opcode, const void* ptr) noexcept
{
    // The framework's reports, gestures and display updates; it never reads what the host answers.
    // The declarations mark the last two as of uncertain use; the framework sends them all the same.
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    switch (opcode)
    {
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        case audioMasterUpdateDisplay:
        case audioMasterIOChanged:
            return ptr == nullptr;
        default:
            return false;
    }
   #pragma GCC diagnostic pop
}

VstIntPtr HostCallGate::callNow (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                                 VstIntPtr value, void* ptr, float opt)
{
    // Read no thread's notes: the audio thread asks the host for its time and hands it events here.
    return host != nullptr ? host (effect, opcode, index, value, ptr, opt) : 0;
}

//======================================================================================================
HostCallGate::HostCallGate() : state (std::make_shared<State>())
{
}

HostCallGate::~HostCallGate()
{
    close();
}

VstIntPtr HostCallGate::tell (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                              VstIntPtr value, float opt)
{
    if (host == nullptr)
        return 0;
    const Call call { host, effect, opcode, index, value, opt };
    auto& s = *state;
    const auto self = std::this_thread::get_id();
    // The thread that processes, while it processes: what waited has gone before the block.
    s.noteTold (call);
    if (s.processingThread.load (std::memory_order_acquire) == self)
    {
        const auto answer = call.pass();
        s.notePassed (call);
        return answer;
    }

    ++s.puttingIn;
    if (s.closed.load())
    {
        --s.puttingIn;
        // The processor's last gesture ends, on the closing thread; the host has let go otherwise.
        const auto answer = s.closingThread.load() == self ? call.pass() : 0;
        s.notePassed (call);
        return answer;
    }
    s.putIn (call);
    --s.puttingIn;
    return 0;
}

void HostCallGate::countGestureEnds (int numParameters)
{
    auto& s = *state;
    s.ends = std::make_unique<State::EndCount[]> ((size_t) std::max (0, numParameters));
    s.numEnds = std::max (0, numParameters);
}

uint32_t HostCallGate::gestureEndsTold (int index) const noexcept
{
    const auto& s = *state;
    return index >= 0 && index < s.numEnds ? s.ends[(size_t) index].told.load() : 0;
}

uint32_t HostCallGate::gestureEndsPassed (int index) const noexcept
{
    const auto& s = *state;
    return index >= 0 && index < s.numEnds ? s.ends[(size_t) index].passed.load() : 0;
}

void HostCallGate::setProcessing (bool processing) noexcept   { state->processing.store (processing); }
bool HostCallGate::isProcessing() const noexcept              { return state->processing.load(); }

bool HostCallGate::isBusyOnThisThread() const noexcept
{
    const auto self = std::this_thread::get_id();
    return state->processingThread.load (std::memory_order_acquire) == self || state->passer.load() == self;
}

void HostCallGate::passOn (const std::shared_ptr<State>& shared, bool fromProcessing)
{
    auto& s = *shared;
    if (! s.tryBeginPassing())
        return;
    for (;;)
    {
        // A close from inside a call passed on here passes the rest itself: nothing follows it.
        Call call;
        while (! s.closed.load (std::memory_order_acquire) && s.pop (call))
            s.pass (call);
        // The processing thread leaves the overflow to the others.
        if (fromProcessing || s.closed.load() || s.overflowed.load (std::memory_order_acquire) == 0)
            break;
        const std::lock_guard<std::mutex> g (s.overflowLock);
        s.refill();
    }
    s.endPassing();
}

bool HostCallGate::processBegins() noexcept
{
    // Kept for the passes: a host may close the instance from inside one (only then is this the last
    // hold, and the state goes here).
    const auto keep = state;
    passOn (keep, true);
    if (keep->closed.load())
        return false;
    keep->processingThread.store (std::this_thread::get_id(), std::memory_order_release);
    return true;
}

void HostCallGate::processEnds() noexcept
{
    state->processingThread.store ({}, std::memory_order_release);
}

void HostCallGate::passWaiting()
{
    const auto keep = state;   // a host may close the instance from inside a call passed on here
    if (! keep->processing.load())
    {
        passOn (keep, false);
        return;
    }
    // The processing call takes what the ring holds; what overflowed moves up behind it.
    if (keep->overflowed.load (std::memory_order_acquire) != 0)
    {
        const std::lock_guard<std::mutex> g (keep->overflowLock);
        keep->refill();
    }
}

void HostCallGate::close()
{
    const auto keep = state;
    auto& s = *keep;
    if (s.closeBegun.exchange (true))
        return;
    const auto self = std::this_thread::get_id();
    s.closingThread.store (self);
    s.closed.store (true);
    // Calls being put in take their places first; whoever passes calls on stops after the one in
    // hand, unless that is this thread further up (a host closing the plug-in inside a report).
    State::waitBriefly ([&s] { return s.puttingIn.load() == 0; });
    const bool nested = s.passer.load() == self;
    if (! nested && ! State::waitBriefly ([&s] { return s.tryBeginPassing(); }))
        return;
    Call call;
    while (s.pop (call))
        s.pass (call);
    std::deque<Call> left;
    {
        const std::lock_guard<std::mutex> g (s.overflowLock);
        left.swap (s.overflow);
        s.overflowed.store (0);
    }
    for (const auto& c : left)
        s.pass (c);
    if (! nested)
        s.endPassing();
}
