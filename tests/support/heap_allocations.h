#pragma once
// Counts the heap allocations of the whole process (every thread: malloc,
// calloc, realloc, the aligned forms, and operator new, which allocates
// through malloc) made while an object of this class lives. Sanitizer builds
// count through the sanitizer runtime's allocation hooks; other builds
// replace the C library's allocation functions with ones that count and
// hand on to the library's own. Only tests and benchmarks link this: the
// game's allocations cost nothing extra.
//
// Allocations can also be told apart by who asked: those whose caller lies
// in a library named to `attribute_to_libraries` (a GL driver, say) are
// counted again on their own, so that a test can hold the project's code to
// none while a driver allocates inside its draw calls.
#include <initializer_list>

class HeapAllocations {
public:
    HeapAllocations();
    HeapAllocations(const HeapAllocations&) = delete;
    HeapAllocations& operator=(const HeapAllocations&) = delete;

    // Allocations by any thread since this object was made.
    unsigned long made() const;
    // Of those, the ones whose caller is code in the attributed libraries.
    unsigned long made_by_libraries() const;
    // Starts counting from zero again.
    void restart();

    // From now on, allocations whose caller lies in a loaded library whose
    // path contains one of `names` also count as the libraries'. Looks the
    // libraries up now (load them first); an empty list stops it.
    static void attribute_to_libraries(std::initializer_list<const char*> names);
    // The same for the GL stack: its dispatch libraries, the drivers and
    // the compiler they generate code with.
    static void attribute_to_gl_driver();

    // Allocations since the process started (since the hooks went in, in
    // sanitizer builds).
    static unsigned long total();

private:
    unsigned long start;
    unsigned long start_by_libraries;
};
