#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined (_WIN32)
// kernel32's thread slots, as windows.h declares them (which this header does not bring in, with all
// its macros, into the files that use it).
extern "C"
{
    __declspec (dllimport) unsigned long __stdcall TlsAlloc();
    __declspec (dllimport) int __stdcall TlsFree (unsigned long);
    __declspec (dllimport) void* __stdcall TlsGetValue (unsigned long);
    __declspec (dllimport) int __stdcall TlsSetValue (unsigned long, void*);
}
#endif

// A value of each thread's own, as `thread_local` holds it, for the entry calls that may come on the
// host's audio thread: the first touch on a thread the plug-in has never seen allocates nothing.
//
// A `thread_local` of a library the host loads at run time does allocate there: on Linux its block
// for the thread is made (malloc) at the thread's first touch of any of the library's, and
// mingw-w64 emulates it, allocating at each variable's first touch. Hosts process on threads they make
// as they please. So:
// - Linux (and any ELF): a `thread_local` of the static TLS model, an offset from the thread pointer
//   in the block every thread gets when it starts. The loader keeps only a small reserve of that block
//   for libraries loaded later: a few pointer-sized values in all, never more.
// - Windows: a slot of the thread's own slot array (TlsAlloc as the library loads), which holds a
//   pointer-sized value and is there, zero, on every thread. Windows grows the array for slots past
//   its first 64 at a thread's first write to one: only reads are free of that there.
//
// Each variable names itself with a tag type of its own (`ThreadValue<bool, struct SomeTag>`), so that
// each is one `thread_local` of its own on ELF. Values are pointer-sized and trivially copyable, and
// every thread's starts as the zero of its type.
template <typename Value, typename Tag>
class ThreadValue
{
    static_assert (std::is_trivially_copyable_v<Value> && sizeof (Value) <= sizeof (void*),
                   "a thread's value is kept in one pointer-sized slot");

public:
    static Value get() noexcept
    {
       #if defined (_WIN32)
        return fromSlot (reinterpret_cast<std::uintptr_t> (TlsGetValue (slot.index)));
       #else
        return value;
       #endif
    }

    static void set (Value newValue) noexcept
    {
       #if defined (_WIN32)
        TlsSetValue (slot.index, reinterpret_cast<void*> (toSlot (newValue)));
       #else
        value = newValue;
       #endif
    }

    // The value for the scope of a call: set here, the one before back at the end.
    class InScope
    {
    public:
        explicit InScope (Value newValue) noexcept : before (get())   { set (newValue); }
        ~InScope()                                                    { set (before); }
        InScope (const InScope&) = delete;
        InScope& operator= (const InScope&) = delete;
    private:
        Value before;
    };

private:
   #if defined (_WIN32)
    static Value fromSlot (std::uintptr_t bits) noexcept
    {
        Value v;
        std::memcpy (&v, &bits, sizeof (Value));
        return v;
    }

    static std::uintptr_t toSlot (Value v) noexcept
    {
        std::uintptr_t bits = 0;
        std::memcpy (&bits, &v, sizeof (Value));
        return bits;
    }

    // Taken as the library loads, given back as it unloads. With none left the value reads as zero
    // on every thread.
    struct Slot
    {
        static constexpr unsigned long none = 0xFFFFFFFFul;   // TLS_OUT_OF_INDEXES
        Slot() noexcept : index (TlsAlloc()) {}
        ~Slot()  { if (index != none) TlsFree (index); }
        Slot (const Slot&) = delete;
        Slot& operator= (const Slot&) = delete;
        const unsigned long index;
    };
    static inline Slot slot;
   #else
    #if defined (__ELF__) && (defined (__GNUC__) || defined (__clang__))
     __attribute__ ((tls_model ("initial-exec")))
    #endif
    static inline thread_local Value value {};
   #endif
};
