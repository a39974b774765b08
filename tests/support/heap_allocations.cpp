#include "tests/support/heap_allocations.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<unsigned long> allocations{0};

inline void count() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COUNT_THROUGH_SANITIZER_HOOKS 1
#endif
#endif

#if COUNT_THROUGH_SANITIZER_HOOKS

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void on_malloc(const volatile void*, std::size_t) { count(); }
void on_free(const volatile void*) {}

// The runtime takes a few hooks for the whole process; one is enough here.
void install() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free) != 0;
    (void)installed;
}
const bool installed_at_start = (install(), true);
}  // namespace

#else

// The C library's own allocator under its internal names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept {
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    // A resize may move the block: it counts like a new one.
    if (size) count();
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return 22;  // EINVAL
    count();
    void* block = __libc_memalign(alignment, size);
    if (!block) return 12;  // ENOMEM
    *out = block;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    count();
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
    count();
    return __libc_pvalloc(size);
}
}

namespace {
void install() {}
}  // namespace

#endif

HeapAllocations::HeapAllocations() : start(0) {
    install();
    start = total();
}

unsigned long HeapAllocations::made() const { return total() - start; }

void HeapAllocations::restart() { start = total(); }

unsigned long HeapAllocations::total() { return allocations.load(std::memory_order_relaxed); }
