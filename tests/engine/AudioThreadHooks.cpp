// Replaces the process's allocator entry points and pthread_mutex_lock with
// versions that count calls made on a thread that is marked as forbidden.
// glibc's own allocator stays underneath (__libc_* entry points).

#include "AudioThreadHooks.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>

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
thread_local bool forbidden = false;
std::atomic<int> allocationCount { 0 };
std::atomic<int> lockCount { 0 };

void noteAllocation()
{
    if (forbidden)
        allocationCount.fetch_add (1);
}

using LockFunction = int (*) (pthread_mutex_t*);

LockFunction realFunction (const char* name)
{
    return reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
}

// Looked up before main, while nothing is forbidden yet.
const LockFunction realLock = realFunction ("pthread_mutex_lock");
const LockFunction realTryLock = realFunction ("pthread_mutex_trylock");
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p != nullptr)
        noteAllocation();
    __libc_free (p);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    noteAllocation();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}

int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (forbidden)
        lockCount.fetch_add (1);
    return (realLock != nullptr ? realLock : realFunction ("pthread_mutex_lock")) (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    if (forbidden)
        lockCount.fetch_add (1);
    return (realTryLock != nullptr ? realTryLock : realFunction ("pthread_mutex_trylock")) (m);
}
}

namespace testing_support
{
ForbidBlockingCalls::ForbidBlockingCalls()
{
    allocationCount = 0;
    lockCount = 0;
    forbidden = true;
}

ForbidBlockingCalls::~ForbidBlockingCalls() { forbidden = false; }

int ForbidBlockingCalls::allocations() const { return allocationCount.load(); }
int ForbidBlockingCalls::locks() const { return lockCount.load(); }
} // namespace testing_support
