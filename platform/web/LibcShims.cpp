// The few C library calls that the shared POSIX code (and its tests) use and this C library lacks.
#include <pthread.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" {

// Random bytes through getentropy, which gives at most 256 at a time.
ssize_t getrandom(void* buffer, size_t length, unsigned int) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        const size_t part = length - done < 256 ? length - done : 256;
        if (getentropy(bytes + done, part) != 0) return -1;
        done += part;
    }
    return static_cast<ssize_t>(length);
}

// One thread on one processor: pinning is not supported.
int pthread_getaffinity_np(pthread_t, size_t, cpu_set_t*) {
    return ENOSYS;
}
int pthread_setaffinity_np(pthread_t, size_t, const cpu_set_t*) {
    return ENOSYS;
}
// What CPU_COUNT expands to: the processors in a set.
int __sched_cpucount(size_t size, const cpu_set_t* set) {
    int count = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(set);
    for (size_t i = 0; i < size; ++i)
        for (unsigned bits = bytes[i]; bits != 0; bits &= bits - 1) ++count;
    return count;
}
}

namespace {
// This C library starts with a umask of 0777, which would create every file without permissions:
// the usual 022 instead.
const int kUsualUmask = (umask(022), 0);
} // namespace
