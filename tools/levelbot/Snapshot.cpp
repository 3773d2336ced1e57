// The arena allocator behind levelbot's malloc and the in-memory copies of the game state.
//
// Every allocation of the program comes from one reserved address range: blocks of size classes
// (16-byte steps up to 256 bytes, then four classes per power of two), each with a 16-byte header
// naming its class, taken from a free list per class or from the arena's top. The allocator's own
// state (top and free lists) lives at the arena's start, so a copy of the arena's used bytes
// holds the heap and its bookkeeping together. A sanitizer build keeps its own allocator and
// has no copies.

#include "tools/levelbot/Snapshot.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LEVELBOT_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LEVELBOT_OWN_HEAP 0
#endif
#endif
#ifndef LEVELBOT_OWN_HEAP
#define LEVELBOT_OWN_HEAP 1
#endif

namespace {

constexpr size_t kHeader = 16;
constexpr int kClasses = 16 + 4 * 34; // up to blocks of 2^42 bytes

size_t ClassSize(int cls) {
    if (cls < 16) return static_cast<size_t>(cls + 1) * 16;
    const int e = 8 + (cls - 16) / 4, sub = (cls - 16) % 4;
    return static_cast<size_t>(5 + sub) << (e - 2);
}

// The smallest class whose blocks hold `block` bytes (header included).
int ClassOf(size_t block) {
    if (block <= 256) return static_cast<int>((block + 15) / 16) - 1;
    const size_t s = block - 1;
    const int e = 63 - __builtin_clzll(s);
    const int sub = static_cast<int>((s >> (e - 2)) & 3);
    return 16 + (e - 8) * 4 + sub;
}

struct BlockHeader {
    uint32_t cls;
    uint32_t offset; // from the block's start to the pointer handed out
    uint64_t unused;
};

struct FreeBlock {
    FreeBlock* next;
};

// At the arena's start: what a copy of the used bytes must carry along.
struct ArenaState {
    size_t top; // bytes in use from the arena's start
    FreeBlock* freeLists[kClasses];
    unsigned char lock;
};

constexpr size_t kReserve = size_t(16) << 30;

// Outside the arena and the data segments, so neither a copy nor its restore changes them.
struct Control {
    unsigned char* base = nullptr;
    bool failed = false; // the arena could not be reserved: the C library's allocator serves
    unsigned char* savedHeap = nullptr;
    size_t savedHeapBytes = 0;
    size_t savedHeapCapacity = 0;
    unsigned char* savedData = nullptr;
    size_t savedDataBytes = 0;
    size_t savedDataCapacity = 0;
    bool saved = false;
};

Control* g_control = nullptr; // set once, the same value in every copy of the data segment

ArenaState* State() {
    return reinterpret_cast<ArenaState*>(g_control->base);
}

} // namespace

#if LEVELBOT_OWN_HEAP

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
size_t __libc_malloc_usable_size(void*) __attribute__((weak));
// The bounds of the program's writable data (linker and C runtime symbols).
extern char __data_start[];
extern char _end[];
}

namespace {

bool Init() {
    if (g_control != nullptr) return !g_control->failed;
    void* c = mmap(nullptr, sizeof(Control), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (c == MAP_FAILED) return false; // nothing to do but fail this and later calls
    auto* control = new (c) Control();
    void* base = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        control->failed = true;
    } else {
        control->base = static_cast<unsigned char*>(base);
        auto* state = reinterpret_cast<ArenaState*>(base);
        state->top = (sizeof(ArenaState) + 63) & ~size_t(63);
    }
    g_control = control;
    return !control->failed;
}

bool InArena(const void* p) {
    return g_control != nullptr && g_control->base != nullptr && p >= g_control->base &&
           p < g_control->base + kReserve;
}

struct Lock {
    Lock() {
        while (__atomic_test_and_set(&State()->lock, __ATOMIC_ACQUIRE)) {
        }
    }
    ~Lock() { __atomic_clear(&State()->lock, __ATOMIC_RELEASE); }
};

// A block of class `cls`; null when the arena is full.
unsigned char* TakeBlock(int cls) {
    ArenaState* s = State();
    if (FreeBlock* b = s->freeLists[cls]) {
        s->freeLists[cls] = b->next;
        return reinterpret_cast<unsigned char*>(b);
    }
    const size_t size = ClassSize(cls);
    if (size > kReserve - s->top) return nullptr;
    unsigned char* b = g_control->base + s->top;
    s->top += size;
    return b;
}

void* Allocate(size_t n, size_t align) {
    if (align < kHeader) align = kHeader;
    if (n > kReserve / 2 || align > kReserve / 4) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t need = n + kHeader + (align > kHeader ? align : 0);
    const int cls = ClassOf(need < 2 * kHeader ? 2 * kHeader : need);
    unsigned char* block;
    {
        Lock lock;
        block = TakeBlock(cls);
    }
    if (block == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    auto start = reinterpret_cast<uintptr_t>(block) + kHeader;
    start = (start + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
    auto* header = reinterpret_cast<BlockHeader*>(start - kHeader);
    header->cls = static_cast<uint32_t>(cls);
    header->offset = static_cast<uint32_t>(start - reinterpret_cast<uintptr_t>(block));
    return reinterpret_cast<void*>(start);
}

const BlockHeader* HeaderOf(const void* p) {
    return reinterpret_cast<const BlockHeader*>(static_cast<const unsigned char*>(p) - kHeader);
}

size_t UsableSize(const void* p) {
    const BlockHeader* h = HeaderOf(p);
    return ClassSize(static_cast<int>(h->cls)) - h->offset;
}

void Release(void* p) {
    const BlockHeader* h = HeaderOf(p);
    const int cls = static_cast<int>(h->cls);
    auto* block = reinterpret_cast<FreeBlock*>(static_cast<unsigned char*>(p) - h->offset);
    Lock lock;
    block->next = State()->freeLists[cls];
    State()->freeLists[cls] = block;
}

bool IsPowerOfTwo(size_t a) {
    return a != 0 && (a & (a - 1)) == 0;
}

} // namespace

extern "C" {

void* malloc(size_t n) {
    if (!Init()) return __libc_malloc(n);
    return Allocate(n, kHeader);
}

void free(void* p) {
    if (p == nullptr) return;
    if (InArena(p)) {
        Release(p);
        return;
    }
    __libc_free(p);
}

void* calloc(size_t count, size_t size) {
    if (!Init()) return __libc_calloc(count, size);
    size_t n;
    if (__builtin_mul_overflow(count, size, &n)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = Allocate(n, kHeader);
    if (p != nullptr) std::memset(p, 0, n);
    return p;
}

void* realloc(void* p, size_t n) {
    if (p == nullptr) return malloc(n);
    if (!InArena(p)) return __libc_realloc(p, n);
    if (n == 0) {
        free(p);
        return nullptr;
    }
    const size_t have = UsableSize(p);
    if (n <= have) return p;
    void* q = Allocate(n, kHeader);
    if (q == nullptr) return nullptr;
    std::memcpy(q, p, have);
    Release(p);
    return q;
}

void* memalign(size_t align, size_t n) {
    if (!Init()) return __libc_memalign(align, n);
    if (!IsPowerOfTwo(align)) {
        errno = EINVAL;
        return nullptr;
    }
    return Allocate(n, align);
}

void* aligned_alloc(size_t align, size_t n) {
    return memalign(align, n);
}

int posix_memalign(void** out, size_t align, size_t n) {
    if (!IsPowerOfTwo(align) || align % sizeof(void*) != 0) return EINVAL;
    void* p = memalign(align, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t n) {
    return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n);
}

void* pvalloc(size_t n) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return memalign(page, (n + page - 1) & ~(page - 1));
}

size_t malloc_usable_size(void* p) {
    if (p == nullptr) return 0;
    if (InArena(p)) return UsableSize(p);
    return __libc_malloc_usable_size != nullptr ? __libc_malloc_usable_size(p) : 0;
}

} // extern "C"

namespace LevelBot::Snapshot {

namespace {

// Grows a buffer of its own (outside the arena) to hold `bytes`.
bool Reserve(unsigned char*& buffer, size_t& capacity, size_t bytes) {
    if (bytes <= capacity) return true;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t grown = (bytes + bytes / 2 + page - 1) & ~(page - 1);
    void* p = buffer == nullptr ? mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                : mremap(buffer, capacity, grown, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    buffer = static_cast<unsigned char*>(p);
    capacity = grown;
    return true;
}

// Copies only the pages that differ. A try changes few pages of the state, and a page not written
// stays shared with the process this one was forked from (no copy on write, no page fault).
void CopyChanged(unsigned char* dst, const unsigned char* src, size_t bytes) {
    constexpr size_t kPage = 4096;
    size_t at = 0;
    for (; at + kPage <= bytes; at += kPage)
        if (std::memcmp(dst + at, src + at, kPage) != 0) std::memcpy(dst + at, src + at, kPage);
    if (at < bytes && std::memcmp(dst + at, src + at, bytes - at) != 0) std::memcpy(dst + at, src + at, bytes - at);
}

// Threads of this process, from /proc (read without allocating).
int ThreadCount() {
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[1024];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return -1;
    buf[n] = 0;
    // After the command name in parentheses: state, then fields 4-19, then the thread count.
    const char* p = std::strrchr(buf, ')');
    if (p == nullptr) return -1;
    int field = 2;
    for (++p; *p != 0 && field < 20; ++p)
        if (*p == ' ') ++field;
    return std::atoi(p);
}

} // namespace

bool Available() {
    return Init() && g_control->base != nullptr && ThreadCount() == 1;
}

bool Save() {
    Control& c = *g_control;
    const size_t heap = State()->top;
    const size_t data = static_cast<size_t>(_end - __data_start);
    if (!Reserve(c.savedHeap, c.savedHeapCapacity, heap) || !Reserve(c.savedData, c.savedDataCapacity, data)) {
        c.saved = false;
        return false;
    }
    CopyChanged(c.savedHeap, c.base, heap);
    CopyChanged(c.savedData, reinterpret_cast<unsigned char*>(__data_start), data);
    c.savedHeapBytes = heap;
    c.savedDataBytes = data;
    c.saved = true;
    return true;
}

void Restore() {
    const Control& c = *g_control;
    if (!c.saved) return;
    CopyChanged(c.base, c.savedHeap, c.savedHeapBytes);
    CopyChanged(reinterpret_cast<unsigned char*>(__data_start), c.savedData, c.savedDataBytes);
}

size_t Bytes() {
    return g_control != nullptr && g_control->saved ? g_control->savedHeapBytes + g_control->savedDataBytes : 0;
}

} // namespace LevelBot::Snapshot

#else // a sanitizer build: no arena, no copies

namespace LevelBot::Snapshot {
bool Available() {
    return false;
}
bool Save() {
    return false;
}
void Restore() {}
size_t Bytes() {
    return 0;
}
} // namespace LevelBot::Snapshot

#endif
