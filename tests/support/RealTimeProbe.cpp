/*
 * Counts heap allocations, blocking waits and wake-ups for each thread by defining malloc and its
 * relatives, the pthread lock and condition calls, the semaphore calls and write inside the test
 * program, so calls made anywhere in the process reach these first. Each replacement adds to the
 * calling thread's thread_local counts only while a Scope is alive on that thread, then forwards
 * the call. The allocators and write go to glibc's internal entries, and the pthread and semaphore
 * calls to the next definition found through dlsym or dlvsym. Under address, thread or memory
 * sanitizers none of the replacements is compiled and available() reports false.
 */
#include "support/RealTimeProbe.h"

#include <cstddef>
#include <pthread.h>
#include <semaphore.h>
#include <sys/types.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define OMBREL_PROBE_OFF 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define OMBREL_PROBE_OFF 1
 #endif
#endif

namespace rtprobe
{
    namespace
    {
        thread_local bool counting = false;
        thread_local Counts current;
    }

    Scope::Scope() noexcept
    {
        // The counts restart at zero, so counts() covers only what this thread did since the Scope
        // began.
        current = {};
        counting = true;
    }

    Scope::~Scope()            { counting = false; }
    // This returns the calling thread's current counts, so it reads a different thread's numbers
    // when called from anywhere but the thread that made the Scope.
    Counts Scope::counts() const noexcept { return current; }

   #if OMBREL_PROBE_OFF
    bool available() noexcept  { return false; }
   #else
    bool available() noexcept  { return true; }
   #endif
}

#if ! OMBREL_PROBE_OFF
using rtprobe::counting;
using rtprobe::current;

// glibc's own allocator and write, which the replacements below forward to.
extern "C"
{
    // These entries are glibc's allocator itself, so forwarding to them does not re-enter the
    // replacements below.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
    ssize_t __write (int, const void*, size_t);
}

#include <atomic>
#include <dlfcn.h>

namespace
{
    // Each counter first reads the thread_local flag, so threads with no live Scope are not
    // counted.
    inline void countAllocation() noexcept { if (counting) ++current.allocations; }
    inline void countLock() noexcept       { if (counting) ++current.locks; }
    inline void countWake() noexcept       { if (counting) ++current.wakes; }

    // The next definition of a replaced function, looked up once. No static guard: the lookup may
    // run on several threads at once and must not itself take a replaced lock.
    template <typename F>
    F next (std::atomic<void*>& cache, const char* name, const char* version) noexcept
    {
        void* f = cache.load (std::memory_order_acquire);
        if (f == nullptr)
        {
            // RTLD_NEXT finds the definition that follows this program's in lookup order. Two
            // threads may both look it up and store the same pointer.
            f = version != nullptr ? dlvsym (RTLD_NEXT, name, version) : dlsym (RTLD_NEXT, name);
            cache.store (f, std::memory_order_release);
        }
        return reinterpret_cast<F> (f);
    }

    // Each replaced function gets its own static cache with constant initialisation, so declaring
    // it takes no lock.
    #define OMBREL_NEXT(type, name, version) \
        static std::atomic<void*> cache { nullptr }; \
        const auto real = next<type> (cache, name, version)
}

extern "C"
{
    // realloc counts as an allocation even when it shrinks a block.
    void* malloc (size_t n)                     { countAllocation(); return __libc_malloc (n); }
    void* calloc (size_t n, size_t size)        { countAllocation(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t n)           { countAllocation(); return __libc_realloc (p, n); }
    void* memalign (size_t a, size_t n)         { countAllocation(); return __libc_memalign (a, n); }
    void* aligned_alloc (size_t a, size_t n)    { countAllocation(); return __libc_memalign (a, n); }
    int posix_memalign (void** out, size_t a, size_t n)
    {
        countAllocation();
        *out = __libc_memalign (a, n);
        return *out != nullptr ? 0 : 12;   // ENOMEM
    }
    // Frees are forwarded without being counted.
    void free (void* p)                         { __libc_free (p); }

    // Every call counts as a lock, whether or not the mutex was free.
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        OMBREL_NEXT (int (*) (pthread_mutex_t*), "pthread_mutex_lock", nullptr);
        countLock();
        return real (m);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        OMBREL_NEXT (int (*) (pthread_rwlock_t*), "pthread_rwlock_rdlock", nullptr);
        countLock();
        return real (l);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        OMBREL_NEXT (int (*) (pthread_rwlock_t*), "pthread_rwlock_wrlock", nullptr);
        countLock();
        return real (l);
    }
    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        // The symbol version is named, so the forward reaches glibc's GLIBC_2.3.2 condition
        // functions rather than leaving the choice of version to the lookup.
        OMBREL_NEXT (int (*) (pthread_cond_t*, pthread_mutex_t*), "pthread_cond_wait", "GLIBC_2.3.2");
        countLock();
        return real (c, m);
    }
    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
    {
        OMBREL_NEXT (int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*), "pthread_cond_timedwait", "GLIBC_2.3.2");
        countLock();
        return real (c, m, t);
    }
    int pthread_cond_signal (pthread_cond_t* c)
    {
        OMBREL_NEXT (int (*) (pthread_cond_t*), "pthread_cond_signal", "GLIBC_2.3.2");
        countWake();
        return real (c);
    }
    int pthread_cond_broadcast (pthread_cond_t* c)
    {
        OMBREL_NEXT (int (*) (pthread_cond_t*), "pthread_cond_broadcast", "GLIBC_2.3.2");
        countWake();
        return real (c);
    }
    int sem_wait (sem_t* s)
    {
        OMBREL_NEXT (int (*) (sem_t*), "sem_wait", nullptr);
        countLock();
        return real (s);
    }
    int sem_post (sem_t* s)
    {
        OMBREL_NEXT (int (*) (sem_t*), "sem_post", nullptr);
        countWake();
        return real (s);
    }
    // A write to any descriptor counts as a wake, files and standard output included.
    ssize_t write (int fd, const void* data, size_t n)  { countWake(); return __write (fd, data, n); }
}
#endif
