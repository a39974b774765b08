#pragma once
// Walking the tracked blocks one by one, for diagnostics that ask which
// places of the program hold them (the memory checks of the long runs).
#include "engine/base/mem.h"

// The block after `h` in the list `mem.first_block()` starts, null after the newest.
MemHeader* next_mem_block(MemHeader* h);
