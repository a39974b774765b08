#pragma once
// How the process's heap treats memory it frees, once a display or a GL
// context is in use.
namespace plat {

// Keeps freed heap memory in the process for reuse, instead of handing it
// back to the system at once. Safe to call more than once.
void keep_freed_heap_memory();

}  // namespace plat
