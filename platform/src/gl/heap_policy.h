#pragma once
// How the process's heap treats memory it frees, once the program has
// chosen how it draws (headless too) or a GL context is in use.
namespace plat {

// Keeps freed heap memory in the process for reuse, instead of handing it
// back to the system at once. Safe to call more than once.
void keep_freed_heap_memory();

}  // namespace plat
