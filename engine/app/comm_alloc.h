#pragma once
// The runtime allocator for the network module's buffers, chunks, blocks
// and nodes. The tracked heap takes no lock, and the server side also runs
// on a thread of its own, so these come from malloc; running out of memory
// ends the program like an exhausted tracked heap.
#include <cstddef>

void* comm_malloc(size_t size);
void* comm_realloc(void* block, size_t size);
void comm_free(void* block);
