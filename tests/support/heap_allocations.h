#pragma once
// Counts the heap allocations (malloc, new, container growth) that the
// calling thread makes while an object of this class lives, through the
// allocation hooks of the sanitizer runtime. Builds without the sanitizers
// have no such hooks: `available()` is false there, and tests skip.
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

class HeapAllocations {
public:
    static bool available() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }

    HeapAllocations() {
        install();
        count() = 0;
        counting() = true;
    }
    ~HeapAllocations() { counting() = false; }
    HeapAllocations(const HeapAllocations&) = delete;
    HeapAllocations& operator=(const HeapAllocations&) = delete;

    unsigned long made() const { return count(); }

private:
    // Per thread, so that other threads (a GL driver's workers) stay out.
    static bool& counting() {
        thread_local bool on = false;
        return on;
    }
    static unsigned long& count() {
        thread_local unsigned long n = 0;
        return n;
    }
    static void on_malloc(const volatile void*, std::size_t) {
        if (counting()) ++count();
    }
    static void on_free(const volatile void*) {}
    static void install() {
        static const bool installed =
            available() && __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free) != 0;
        (void)installed;
    }
};
