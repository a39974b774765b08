#pragma once
// Counts the heap allocations of the whole process (every thread: malloc,
// calloc, realloc, the aligned forms, and operator new, which allocates
// through malloc) made while an object of this class lives. Sanitizer builds
// count through the sanitizer runtime's allocation hooks; other builds
// replace the C library's allocation functions with ones that count and
// hand on to the library's own. Only tests and benchmarks link this: the
// game's allocations cost nothing extra.

class HeapAllocations {
public:
    HeapAllocations();
    HeapAllocations(const HeapAllocations&) = delete;
    HeapAllocations& operator=(const HeapAllocations&) = delete;

    // Allocations by any thread since this object was made.
    unsigned long made() const;
    // Starts counting from zero again.
    void restart();

    // Allocations since the process started (since the hooks went in, in
    // sanitizer builds).
    static unsigned long total();

private:
    unsigned long start;
};
