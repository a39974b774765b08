/*
 * Keeps two process-wide totals, one of all counted heap allocations and one of those asked for by
 * chosen libraries; a HeapAllocations object reports how far they have moved since its own
 * baseline. The totals are fed by a sanitizer hook or by replacement allocation functions, picked
 * at compile time. To attribute an allocation, its calling address is compared with a table of
 * executable address ranges, filled by walking the loaded objects. Code on the counting path must
 * not allocate, or counting would trigger itself.
 */
#include "tests/support/heap_allocations.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
// Only incremented, not reset: an object subtracts its own baseline, so several can count at once.
// Relaxed order is enough because no other data is published through these counters.
std::atomic<unsigned long> allocations{0};
std::atomic<unsigned long> library_allocations{0};

// The code of the attributed libraries: fixed room, so that the hooks
// never allocate to look.
struct CodeRange {
    std::uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 64;
CodeRange library_code[kMaxRanges];
// Number of valid entries in library_code, and also the switch for attribution: zero means off.
// Entries are written before the count is stored.
std::atomic<int> library_ranges{0};

bool in_libraries(std::uintptr_t pc) {
    const int n = library_ranges.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (pc >= library_code[i].begin && pc < library_code[i].end) return true;
    return false;
}

bool attributing() { return library_ranges.load(std::memory_order_relaxed) != 0; }

inline void count() { allocations.fetch_add(1, std::memory_order_relaxed); }
inline void count_library() { library_allocations.fetch_add(1, std::memory_order_relaxed); }

// Counts one allocation asked for by code at `caller`.
inline void count(std::uintptr_t caller) {
    count();
    if (attributing() && in_libraries(caller)) count_library();
}

// Collects the executable segments of every loaded object whose path
// contains one of `names`.
struct Search {
    std::initializer_list<const char*> names;
    int found = 0;
};

int add_matching(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    const char* path = info->dlpi_name ? info->dlpi_name : "";
    bool wanted = false;
    // An empty name is skipped because strstr finds an empty string in every path, which would
    // select every loaded object.
    for (const char* name : search->names) wanted = wanted || (*name && std::strstr(path, name));
    if (!wanted) return 0;
    for (int i = 0; i < info->dlpi_phnum && search->found < kMaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        // Segment addresses are relative to where the object was loaded: with load address
        // 0x10000, p_vaddr 0x1000 and p_memsz 0x200, the range is 0x11000 up to but not including
        // 0x11200.
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        library_code[search->found++] = {begin, begin + segment.p_memsz};
    }
    return 0;
}
}  // namespace

void HeapAllocations::attribute_to_libraries(std::initializer_list<const char*> names) {
    // Emptying the table first keeps look-ups that start during the rewrite from reading
    // half-written ranges; the last store makes the new ones visible together.
    library_ranges.store(0, std::memory_order_release);
    Search search{names};
    if (names.size() != 0) dl_iterate_phdr(&add_matching, &search);
    library_ranges.store(search.found, std::memory_order_release);
}

void HeapAllocations::attribute_to_gl_driver() {
    attribute_to_libraries({"libGL", "libOpenGL", "libEGL", "libglapi", "_dri.so", "libgallium", "libLLVM"});
}

#if defined(__SANITIZE_ADDRESS__)
#define COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COUNT_THROUGH_SANITIZER_HOOKS 1
#endif
#endif

#if COUNT_THROUGH_SANITIZER_HOOKS

#include <sanitizer/asan_interface.h>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
// Where the sanitizer runtime's own code lies: its frames head every
// allocation's recorded stack and are skipped to find the caller.
CodeRange runtime_code;

// Here data is itself a code address, not a pointer to state; returning 1 ends the walk at the
// segment that holds it.
int find_runtime(dl_phdr_info* info, std::size_t, void* data) {
    const auto base = reinterpret_cast<std::uintptr_t>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr, end = begin + segment.p_memsz;
        if (base >= begin && base < end) {
            runtime_code = {begin, end};
            return 1;
        }
    }
    return 0;
}

void on_malloc(const volatile void* block, std::size_t) {
    count();
    if (!attributing() || runtime_code.end == 0) return;
    // The runtime keeps each allocation's stack: its first frame outside
    // the runtime is the caller.
    void* frames[8] = {};
    int thread = 0;
    // At most 8 frames are examined; if all of them lie in the runtime, the allocation is counted
    // in the total only.
    const std::size_t n = __asan_get_alloc_stack(const_cast<void*>(block), frames, 8, &thread);
    for (std::size_t i = 0; i < n; ++i) {
        const auto pc = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (pc >= runtime_code.begin && pc < runtime_code.end) continue;
        if (in_libraries(pc)) count_library();
        // Only the nearest caller decides: a library further up the stack does not make the
        // allocation its own.
        return;
    }
}
void on_free(const volatile void*) {}

// The runtime takes a few hooks for the whole process; one is enough here.
void install() {
    static const bool installed = [] {
        // The runtime's range has to be known before the hooks go in, since on_malloc skips
        // attribution while that range is empty.
        dl_iterate_phdr(&find_runtime,
                        reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(&__asan_get_alloc_stack)));
        return __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free) != 0;
    }();
    (void)installed;
}
const bool installed_at_start = (install(), true);
}  // namespace

#else

// The code that called the allocation function being run.
#define caller() reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))

// The C library's own allocator under its internal names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept {
    // caller() is a macro so that it reads the return address of malloc itself; inside a helper
    // function it could name malloc as the caller.
    count(caller());
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    count(caller());
    return __libc_calloc(n, size);
}
// A call with size 0 is handed on without being counted.
void* realloc(void* block, std::size_t size) noexcept {
    // A resize may move the block: it counts like a new one.
    if (size) count(caller());
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count(caller());
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count(caller());
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // The second test is zero only for powers of two: 24 & 23 is 16 and is refused, 32 & 31 is 0
    // and passes. Refused calls are not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return 22;  // EINVAL
    count(caller());
    void* block = __libc_memalign(alignment, size);
    if (!block) return 12;  // ENOMEM
    *out = block;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    count(caller());
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
    count(caller());
    return __libc_pvalloc(size);
}
}

#undef caller

namespace {
void install() {}
}  // namespace

#endif

HeapAllocations::HeapAllocations() : start(0), start_by_libraries(0) {
    // The hooks go in before the baseline is taken, so that both readings come from running
    // counters.
    install();
    restart();
}

unsigned long HeapAllocations::made() const { return total() - start; }

// Includes only allocations made while attribution was on, so name the libraries before the
// stretch to be measured.
unsigned long HeapAllocations::made_by_libraries() const {
    return library_allocations.load(std::memory_order_relaxed) - start_by_libraries;
}

void HeapAllocations::restart() {
    start = total();
    start_by_libraries = library_allocations.load(std::memory_order_relaxed);
}

unsigned long HeapAllocations::total() { return allocations.load(std::memory_order_relaxed); }
