/*
 * Wraps malloc, realloc and free so that a zero size asks for one byte and a null result goes to
 * Error::on_alloc_failure.
 */
#include "engine/app/comm_alloc.h"

#include <cstdlib>

#include "engine/base/error.h"

void* comm_malloc(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) Error::on_alloc_failure();
    return p;
}

void* comm_realloc(void* block, size_t size) {
    void* p = std::realloc(block, size ? size : 1);
    if (!p) Error::on_alloc_failure();
    return p;
}

void comm_free(void* block) { std::free(block); }
