// Replaces the process's allocator entry points and the calls that can block
// a thread (locks of every kind, semaphore and condition waits, yields and
// sleeps) with versions that count calls made on a thread that is marked as
// forbidden. glibc's own allocator stays underneath (__libc_* entry points);
// the other calls go on to the next definition (dlsym RTLD_NEXT).

#include "AudioThreadHooks.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)

// Declares glibc's internal allocator entry points, so the replacement functions below reach the
// real allocator directly instead of through a symbol lookup.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
}

namespace
{
// The flag is per thread, so only calls made on a guarded thread are counted; the same calls on
// any other thread pass through uncounted.
thread_local bool forbidden = false;
// The counters are shared by every thread and atomic, because the guarded thread increments them
// while the test may read them from another.
std::atomic<int> allocationCount { 0 };
std::atomic<int> lockCount { 0 };
std::atomic<int> sleepCount { 0 };

// Counts the call only when the current thread is marked forbidden, so each counter holds just the
// calls made inside a guard.
void note (std::atomic<int>& counter)
{
    if (forbidden)
        counter.fetch_add (1);
}

// RTLD_NEXT finds the next definition of the name after this object in lookup order, which skips
// the hook itself; the result is null if there is none.
template <typename Function>
Function nextDefinition (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

// Each hook counts the call, then calls the real function, looked up before
// main while nothing is forbidden yet (or at once, for a call made earlier).
#define QL_COUNTING_HOOK(counter, result, name, parameters, arguments)                                   \
    namespace                                                                                            \
    {                                                                                                    \
    const auto real_##name = nextDefinition<result (*) parameters> (#name);                              \
    }                                                                                                    \
    extern "C" result name parameters                                                                    \
    {                                                                                                    \
        note (counter);                                                                                  \
        return (real_##name != nullptr ? real_##name : nextDefinition<result (*) parameters> (#name)) arguments; \
    }

// Trying forms are counted as well, even though they return at once: any attempt on a guarded
// thread counts. Yields and sleeps go to sleepCount, and every lock or wait goes to lockCount.
QL_COUNTING_HOOK (lockCount, int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
QL_COUNTING_HOOK (lockCount, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
QL_COUNTING_HOOK (lockCount, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* t), (m, t))
QL_COUNTING_HOOK (lockCount, int, pthread_mutex_clocklock, (pthread_mutex_t * m, clockid_t c, const timespec* t), (m, c, t))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const timespec* t), (l, t))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const timespec* t), (l, t))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_clockrdlock, (pthread_rwlock_t * l, clockid_t c, const timespec* t), (l, c, t))
QL_COUNTING_HOOK (lockCount, int, pthread_rwlock_clockwrlock, (pthread_rwlock_t * l, clockid_t c, const timespec* t), (l, c, t))
QL_COUNTING_HOOK (lockCount, int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
QL_COUNTING_HOOK (lockCount, int, pthread_spin_trylock, (pthread_spinlock_t * l), (l))
QL_COUNTING_HOOK (lockCount, int, sem_wait, (sem_t * s), (s))
QL_COUNTING_HOOK (lockCount, int, sem_trywait, (sem_t * s), (s))
QL_COUNTING_HOOK (lockCount, int, sem_timedwait, (sem_t * s, const timespec* t), (s, t))
QL_COUNTING_HOOK (lockCount, int, sem_clockwait, (sem_t * s, clockid_t c, const timespec* t), (s, c, t))
QL_COUNTING_HOOK (lockCount, int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
QL_COUNTING_HOOK (lockCount, int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const timespec* t), (c, m, t))
QL_COUNTING_HOOK (lockCount, int, pthread_cond_clockwait, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const timespec* t), (c, m, k, t))
QL_COUNTING_HOOK (sleepCount, int, sched_yield, (), ())
QL_COUNTING_HOOK (sleepCount, int, nanosleep, (const timespec* t, timespec* rest), (t, rest))
QL_COUNTING_HOOK (sleepCount, int, clock_nanosleep, (clockid_t c, int flags, const timespec* t, timespec* rest), (c, flags, t, rest))
QL_COUNTING_HOOK (sleepCount, int, usleep, (useconds_t microseconds), (microseconds))

extern "C"
{
// Replacing malloc and free in the process also catches operator new and delete, because libstdc++
// builds them on these calls.
void* malloc (size_t size)
{
    note (allocationCount);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note (allocationCount);
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    note (allocationCount);
    return __libc_realloc (p, size);
}

// free of a null pointer does nothing, so it is not counted.
void free (void* p)
{
    if (p != nullptr)
        note (allocationCount);
    __libc_free (p);
}

void* memalign (size_t alignment, size_t size)
{
    note (allocationCount);
    return __libc_memalign (alignment, size);
}

// Served by the same glibc memalign call as memalign.
void* aligned_alloc (size_t alignment, size_t size)
{
    note (allocationCount);
    return __libc_memalign (alignment, size);
}

// Unlike the other hooks, this one reports failure through its return value. The pointer is still
// stored through out on both success and failure.
int posix_memalign (void** out, size_t alignment, size_t size)
{
    note (allocationCount);
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}
}

#else
namespace
{
// Sanitizer builds keep the counters and the flag, but nothing increments the counters, so every
// count the guard reports stays 0.
std::atomic<int> allocationCount { 0 };
std::atomic<int> lockCount { 0 };
std::atomic<int> sleepCount { 0 };
bool forbidden = false;
} // namespace
#endif

namespace testing_support
{
// Zeroes the shared counters before marking the thread. Because the counters are global, a guard
// created on another thread also resets them.
ForbidBlockingCalls::ForbidBlockingCalls()
{
    allocationCount = 0;
    lockCount = 0;
    sleepCount = 0;
    forbidden = true;
}

// Clears the flag for the whole thread. A guard made inside another guard therefore ends counting
// for the outer one as well.
ForbidBlockingCalls::~ForbidBlockingCalls() { forbidden = false; }

// Returns the total counted since the last guard was constructed, including calls from every
// thread that was marked forbidden during that time.
int ForbidBlockingCalls::allocations() const { return allocationCount.load(); }
int ForbidBlockingCalls::locks() const { return lockCount.load(); }
int ForbidBlockingCalls::sleeps() const { return sleepCount.load(); }
} // namespace testing_support
